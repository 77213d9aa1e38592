/*
 * Sets up a pen action of the Texture kind and hands property changes arriving at its slot to
 * KcPenAction.
 */
#include "kctexturestrokeaction.h"

namespace ControllerAction {

KcTextureStrokeAction::KcTextureStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcPenAction(penKind(PenType::Texture), controller, parent)
{
}

void KcTextureStrokeAction::slotChangePropertyInfo(QJsonObject info)
{
    changePropertyInfo(info);
}

} // namespace ControllerAction
