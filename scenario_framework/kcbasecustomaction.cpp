/*
 * Implements the state and the trigger path that derived actions share. setPropertyInfo takes the
 * routing members out of the JSON before storing the whole object, while replacePropertyInfo only
 * stores it; writes and reads of the parameters go through one mutex. The base trigger activates
 * the QAction, and the notify methods leave an outcome for isSucceed to read.
 */
#include "kcbasecustomaction.h"

#ifdef KC_ACTION_BASE_NAMESPACE
namespace KC_ACTION_BASE_NAMESPACE {
#endif

namespace {
// A routing member counts only when it is a non-empty text.
QString routingValue(const QJsonObject& info, const char* key)
{
    // A missing or non-text member gives an empty string, which setPropertyInfo treats as absent.
    return info.value(QLatin1String(key)).toString();
}
} // namespace

KcBaseCustomAction::KcBaseCustomAction(QObject* parent)
    : QAction(parent)
{
    // Lets the "Canvas" property be read and written through the meta-object.
    qRegisterMetaType<IKcCanvas*>("IKcCanvas*");
}

KcBaseCustomAction::~KcBaseCustomAction() = default;

QObject* KcBaseCustomAction::getObject()
{
    return this;
}

QAction* KcBaseCustomAction::getAction()
{
    return this;
}

void KcBaseCustomAction::setID(const QString& id)
{
    m_id = id;
}

void KcBaseCustomAction::setCanvas(IKcCanvas* canvas)
{
    m_canvas = canvas;
}

void KcBaseCustomAction::setPropertyInfo(const QJsonObject& info)
{
    const QString scenarioId = routingValue(info, "scenario");
    // An absent member leaves the earlier value in place: {"eventid": "x"} changes the id but
    // neither scenario nor from.
    if (!scenarioId.isEmpty())
        setScenario(scenarioId);
    const QString eventId = routingValue(info, "eventid");
    if (!eventId.isEmpty())
        setID(eventId);
    const QString fromId = routingValue(info, "from");
    if (!fromId.isEmpty())
        setFrom(fromId);
    replacePropertyInfo(info);
}

QJsonObject KcBaseCustomAction::propertyInfo()
{
    QMutexLocker locker(&m_propertyInfoMutex);
    // The copy is made under the lock, so a later replacement does not alter what the caller
    // holds.
    return m_propertyInfo;
}

void KcBaseCustomAction::replacePropertyInfo(const QJsonObject& info)
{
    QMutexLocker locker(&m_propertyInfoMutex);
    m_propertyInfo = info;
}

void KcBaseCustomAction::triggerAction(const QJsonObject& info)
{
    Q_UNUSED(info)
    triggerAction();
}

void KcBaseCustomAction::triggerAction()
{
    // A checkable action flips its checked state before triggered is emitted.
    activate(QAction::Trigger);
}

void KcBaseCustomAction::bindingUI(IKcTestAutoUI* ui)
{
    if (ui)
        m_boundUIs.append(ui);
}

void KcBaseCustomAction::unBindingUI(IKcTestAutoUI* ui)
{
    // Removes one entry only, so a ui bound twice must be unbound twice.
    m_boundUIs.removeOne(ui);
}

bool KcBaseCustomAction::isSucceed(QJsonObject& info)
{
    // Before the first notify call this gives false and an empty object.
    info = m_resultInfo;
    return m_succeed;
}

void KcBaseCustomAction::notifyErrorInfo(const QJsonObject& info)
{
    m_succeed = false;
    m_resultInfo = info;
}

void KcBaseCustomAction::notifySucceeInfo(const QJsonObject& info)
{
    m_succeed = true;
    m_resultInfo = info;
}

void KcBaseCustomAction::setScenario(::IKcScenario*& scenario)
{
    // Keeps the address of the caller's pointer, so later changes to it are seen here; that
    // variable must live as long as the address is used.
    m_scenarioPointer = &scenario;
}

void KcBaseCustomAction::bingingStatisticsAction(IKcAction* action)
{
    m_statisticsAction = action;
}

QString KcBaseCustomAction::scenario()
{
    return m_scenario;
}

void KcBaseCustomAction::setScenario(const QString& scenario)
{
    m_scenario = scenario;
}

QString KcBaseCustomAction::from()
{
    return m_from;
}

void KcBaseCustomAction::setFrom(const QString& from)
{
    m_from = from;
}

#ifdef KC_ACTION_BASE_NAMESPACE
} // namespace KC_ACTION_BASE_NAMESPACE
#endif
