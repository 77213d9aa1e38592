/*
 * Builds a KcPenAction with the laser kind; the base does the rest.
 */
#include "kclaserstrokeaction.h"

namespace ControllerAction {

KcLaserStrokeAction::KcLaserStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Laser), controller, parent)
{
}

} // namespace ControllerAction
