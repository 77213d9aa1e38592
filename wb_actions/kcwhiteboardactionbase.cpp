/*
 * Adds to the framework's action base a link to the frame's scenario, a second interface id for
 * casts and a statistics report. The link is a pointer to the caller's own pointer, read again at
 * each canvas lookup, so a change of scenario needs no further call.
 */
#include "kcwhiteboardactionbase.h"

#include "ikcframescenario.h"
#include "kccontrolleractionconstants.h"

#include <cstring>

using namespace KcControllerActionConstants;

namespace {
constexpr const char* WhiteboardActionIid = "com.zqt.deVidarIdoru.IKcAction/1.0";
}

namespace ControllerAction {

KcBaseCustomAction::KcBaseCustomAction(QObject* parent)
    : ControllerActionBase::KcBaseCustomAction(parent)
{
}

KcBaseCustomAction::KcBaseCustomAction(const QString& text, QObject* parent)
    : KcBaseCustomAction(parent)
{
    setText(text);
}

KcBaseCustomAction::KcBaseCustomAction(const QIcon& icon, const QString& text, QObject* parent)
    : KcBaseCustomAction(parent)
{
    setIcon(icon);
    setText(text);
}

// The caller's pointer variable must outlive its use here, since only its address is stored.
void KcBaseCustomAction::setScenario(Slatecore::IKcScenario*& scenario)
{
    m_frameScenario = &scenario;
}

void KcBaseCustomAction::getBaseActionInfo(QJsonObject& info)
{
    info[QLatin1String(KeyScenario)] = scenario();
    info[QLatin1String(KeyEventId)] = id();
    info[QLatin1String(KeyFrom)] = from();
}

void* KcBaseCustomAction::qt_metacast(const char* className)
{
    // The cast adjusts the address to the IKcAction part of the object; a plain this returned as
    // void* could point at another base.
    if (className && std::strcmp(className, WhiteboardActionIid) == 0)
        return static_cast<IKcAction*>(this);
    return ControllerActionBase::KcBaseCustomAction::qt_metacast(className);
}

IKcCanvas* KcBaseCustomAction::scenarioCanvas() const
{
    if (m_frameScenario && *m_frameScenario)
        return (*m_frameScenario)->getCurrentCanvas();
    return nullptr;
}

IKcCanvas* KcBaseCustomAction::ownOrScenarioCanvas() const
{
    if (IKcCanvas* own = canvas())
        return own;
    return scenarioCanvas();
}

QJsonObject KcBaseCustomAction::storedPropertyInfo()
{
    // The qualified call bypasses an override in a derived class.
    return ControllerActionBase::KcBaseCustomAction::propertyInfo();
}

void KcBaseCustomAction::reportStatistics()
{
    IKcAction* statistics = statisticsAction();
    if (!statistics)
        return;
    // The properties go in before the trigger, so that the triggered action finds them already
    // set.
    statistics->setPropertyInfo(QJsonObject{{QLatin1String(KeyScenario), scenario()},
                                            {QLatin1String(KeyPenType), id()}});
    statistics->triggerAction();
}

} // namespace ControllerAction
