/*
 * Builds a KcPenAction with the geometry kind and passes incoming pen events to the shared filter.
 */
#include "kcgeometryfreehandaction.h"

namespace ControllerAction {

KcGeometryFreehandAction::KcGeometryFreehandAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Geometry), controller, parent)
{
}

void KcGeometryFreehandAction::slotChangePropertyInfo(QJsonObject info)
{
    changePropertyInfo(info);
}

} // namespace ControllerAction
