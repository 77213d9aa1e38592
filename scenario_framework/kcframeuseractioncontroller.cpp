/*
 * Reports what the user does to a sink, as a name with a JSON object. watchAction() connects an
 * action only if its "ID" property is a key of the name table, so setActionInfo() or
 * loadActionInfo() has to run first. A plain trigger is traced back through sender(), its id is
 * translated to a name, and the default info is merged in before sending. A custom trigger brings
 * its own name and values and skips the table. With no sink set, reports are dropped.
 */
#include "kcframeuseractioncontroller.h"

#include "ikcaction.h"
#include "ikcnetworkmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QSettings>

namespace {
// The lookup compares text exactly, so the signature must be in normalized form, without spaces or
// argument names. Asking first avoids the runtime warning Qt prints when a string-based connect
// names a signal that does not exist.
bool hasSignal(const QObject* object, const char* normalizedSignature)
{
    return object->metaObject()->indexOfSignal(normalizedSignature) >= 0;
}
} // namespace

#ifdef KC_ACTION_BASE_NAMESPACE
namespace KC_ACTION_BASE_NAMESPACE {
#endif

KcFrameUserActionController::KcFrameUserActionController(IKcUserActionManager* sink, QObject* parent)
    : QObject(parent)
    , m_sink(sink)
{
}

KcFrameUserActionController::~KcFrameUserActionController() = default;

QObject* KcFrameUserActionController::getObject()
{
    return this;
}

void KcFrameUserActionController::reportUserAction(const QString& name, const QVariantMap& info)
{
    if (!m_sink)
        return;
    // The caller's values win over the defaults: defaults {a:1, b:2} with info {b:3} send {a:1,
    // b:3}.
    QVariantMap report = m_defaultInfo;
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        report.insert(it.key(), it.value());
    m_sink->sendUserAction(name, QJsonObject::fromVariantMap(report));
}

// Sends an empty object; the default info is added only by the overload that takes a map.
void KcFrameUserActionController::reportUserAction(const QString& name)
{
    if (m_sink)
        m_sink->sendUserAction(name, QJsonObject());
}

void KcFrameUserActionController::watchAction(IKcAction* action)
{
    if (!action)
        return;
    QObject* object = action->getObject();
    if (!object)
        return;
    const QString id = object->property("ID").toString();
    if (!m_watchedIds.contains(id))
        return;
    // Each call connects again, as registering twice means being told twice.
    if (hasSignal(object, "triggered(bool)"))
        connect(object, SIGNAL(triggered(bool)), this, SLOT(slotActionTriggered(bool)));
    if (hasSignal(object, "customTriggered(QString,QVariantMap,bool)"))
        connect(object, SIGNAL(customTriggered(QString,QVariantMap,bool)), this,
                SLOT(slotCustomActionTriggered(QString,QVariantMap,bool)));
}

void KcFrameUserActionController::setDefaultInfo(const QVariantMap& info)
{
    m_defaultInfo = info;
}

// Replaces the whole table, whereas loadActionInfo() adds to it. Actions already connected stay
// connected, and their names are looked up in the new table when they fire.
void KcFrameUserActionController::setActionInfo(const QVariantMap& names)
{
    m_names = names;
    m_watchedIds = m_names.keys();
}

QString KcFrameUserActionController::actionName(const QString& id)
{
    return m_names.value(id).toString();
}

// Merges an INI file from the application's directory into the name table, with a file entry
// overwriting an existing one of the same id. Returns 0 once keys were read, and -1 for an empty
// name or a file that is missing or has no keys.
int KcFrameUserActionController::loadActionInfo(const QString& fileName)
{
    if (fileName.isEmpty())
        return -1;
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    QSettings settings(path, QSettings::IniFormat);
    // Has to precede the first read of a value, so that non-ASCII names are decoded as UTF-8.
    settings.setIniCodec("UTF-8");
    // Keys inside a section carry its name: "open" under [Main] is listed as "Main/open", and that
    // is the id an action must have to match. Keys under [General] have no prefix.
    const QStringList keys = settings.allKeys();
    if (keys.isEmpty()) {
        qDebug().noquote() << "user actions: no watched actions in" << path;
        return -1;
    }
    for (const QString& key : keys) {
        if (!key.isEmpty())
            m_names.insert(key, settings.value(key).toString());
    }
    m_watchedIds = m_names.keys();
    return 0;
}

void KcFrameUserActionController::setUserActionManager(IKcUserActionManager* sink)
{
    m_sink = sink;
}

void KcFrameUserActionController::reportActionInfo(const QVariantMap& info)
{
    if (m_sink)
        m_sink->sendUserAction(QJsonObject::fromVariantMap(info));
}

void KcFrameUserActionController::slotActionManagerResult(bool, QString sMessage)
{
    Q_UNUSED(sMessage)
}

void KcFrameUserActionController::slotActionTriggered(bool checked)
{
    Q_UNUSED(checked)
    slotActionTriggered();
}

void KcFrameUserActionController::slotActionTriggered()
{
    // sender() is set only while a signal is being delivered, which includes the nested call from
    // the bool overload. A direct call finds null and reports nothing.
    QObject* action = sender();
    if (!action)
        return;
    const QString id = action->property("ID").toString();
    const QString name = actionName(id);
    const QJsonObject propertyInfo = action->property("PropertyInfo").toJsonObject();
    QVariantMap info;
    // Property info that has a "property" key is sent whole, not just that part. Otherwise the
    // report carries only the id, for example {"type": "open"}.
    if (propertyInfo.contains(QLatin1String("property")))
        info = propertyInfo.toVariantMap();
    else
        info.insert(QStringLiteral("type"), id);
    reportUserAction(name, info);
}

void KcFrameUserActionController::slotCustomActionTriggered(QString sActionID, QVariantMap info,
                                                            bool checked)
{
    Q_UNUSED(checked)
    reportUserAction(sActionID, info);
}

void KcFrameUserActionController::slotCustomActionTriggered(QString sActionID, QVariantMap info)
{
    reportUserAction(sActionID, info);
}

void KcFrameUserActionController::slotCustomActionTriggered(QString sActionID)
{
    // Passing an empty map, rather than calling the overload without one, lets the default info
    // into the report.
    reportUserAction(sActionID, QVariantMap());
}

#ifdef KC_ACTION_BASE_NAMESPACE
} // namespace KC_ACTION_BASE_NAMESPACE
#endif
