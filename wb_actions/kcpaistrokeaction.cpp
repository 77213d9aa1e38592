/*
 * Builds a KcPenAction with the Pai kind and passes incoming pen events to the shared filter.
 */
#include "kcpaistrokeaction.h"

namespace ControllerAction {

KcPaiStrokeAction::KcPaiStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Pai), controller, parent)
{
}

void KcPaiStrokeAction::slotChangePropertyInfo(QJsonObject info)
{
    changePropertyInfo(info);
}

} // namespace ControllerAction
