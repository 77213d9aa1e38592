/*
 * Binds the stamp pen to its table row; the rest of its behaviour comes from KcPenAction.
 */
#include "kcstampstrokeaction.h"

namespace ControllerAction {

KcStampStrokeAction::KcStampStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Stamp), controller, parent)
{
}

} // namespace ControllerAction
