/*
 * Builds a KcPenAction with the chalk kind and passes incoming pen events to the shared filter.
 */
#include "kcchalkstrokeaction.h"

namespace ControllerAction {

KcChalkStrokeAction::KcChalkStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Chalk), controller, parent)
{
}

void KcChalkStrokeAction::slotChangePropertyInfo(QJsonObject info)
{
    changePropertyInfo(info);
}

} // namespace ControllerAction
