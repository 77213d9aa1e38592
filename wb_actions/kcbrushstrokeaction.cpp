/*
 * Builds a KcPenAction with the brush kind and passes incoming pen events to the shared filter.
 */
#include "kcbrushstrokeaction.h"

namespace ControllerAction {

KcBrushStrokeAction::KcBrushStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Brush), controller, parent)
{
}

void KcBrushStrokeAction::slotChangePropertyInfo(QJsonObject info)
{
    changePropertyInfo(info);
}

} // namespace ControllerAction
