/*
 * Records the window state requested through triggerAction(info) for others to read.
 */
#include "kcswitchwindowstateaction.h"

#include "kcactionids.h"
#include "kcapplicationactionsconstants.h"

KcSwitchWindowStateAction::KcSwitchWindowStateAction(IKcScenario** current, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_currentScenario(current)
{
    setID(QLatin1String(KcActionIds::SwitchWindowState));
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcSwitchWindowStateAction::slotTriggered));
}

KcSwitchWindowStateAction::~KcSwitchWindowStateAction() = default;

void KcSwitchWindowStateAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    // A missing or non-text state gives an empty string, which replaces the previous one.
    m_windowState = info.value(QLatin1String(KcAppActions::KeyState)).toString();
}

// There is no state to take without parameters, so the last one stays; a click likewise leaves it
// alone.
void KcSwitchWindowStateAction::triggerAction()
{
}

void KcSwitchWindowStateAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
}

void KcSwitchWindowStateAction::slotTriggered()
{
}
