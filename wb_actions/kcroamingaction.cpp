/*
 * Switches the frame to the roaming module on a trigger and keeps that module's handle. From then
 * on the base class can push property sets straight to the module.
 */
#include "kcroamingaction.h"

#include "ikcswitchmodulecontroller.h"
#include "kccontrolleractionconstants.h"

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcRoamingAction::KcRoamingAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcRoamingPropertyAction(Roaming, controller, parent)
{
}

void KcRoamingAction::run(IKcCanvas* canvas)
{
    QJsonObject properties = storedPropertyInfo();
    controller()->switchModule(QLatin1String(Roaming), canvas, properties);
    // The handle is fetched after the switch, so it belongs to the module just made active.
    setModuleHandle(controller()->getModuleHandle(QLatin1String(Roaming)));
}

} // namespace ControllerAction
