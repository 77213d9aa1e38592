/*
 * Builds a KcPenAction with the gesture kind; the base does the rest.
 */
#include "kcgesturestrokeaction.h"

namespace ControllerAction {

KcGestureStrokeAction::KcGestureStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Gesture), controller, parent)
{
}

} // namespace ControllerAction
