/*
 * Binds the smooth pen to its table row and passes property events on to KcPenAction, which does
 * the actual work.
 */
#include "kcsmoothstrokeaction.h"

namespace ControllerAction {

KcSmoothStrokeAction::KcSmoothStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Smooth), controller, parent)
{
}

void KcSmoothStrokeAction::slotChangePropertyInfo(QJsonObject info)
{
    changePropertyInfo(info);
}

} // namespace ControllerAction
