/*
 * Builds a KcPenAction with the highlighter kind; all behaviour comes from the base.
 */
#include "kcfluorescentstrokeaction.h"

namespace ControllerAction {

KcFluorescentStrokeAction::KcFluorescentStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Fluorescent), controller, parent)
{
}

} // namespace ControllerAction
