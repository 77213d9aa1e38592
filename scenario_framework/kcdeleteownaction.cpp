/*
 * Supplies the id, label, command and local clearing for removing the strokes of a single
 * classroom. The same uid goes into the command and the local call, so both sides drop the same
 * strokes.
 */
#include "kcdeleteownaction.h"

#include "ikcnetstrokecontroller.h"
#include "kcactionids.h"
#include "kcapplicationactionsconstants.h"

namespace KcScenarioFramework {

KcDeleteOwnAction::KcDeleteOwnAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller, QObject* parent)
    : KcNetDeleteAction(eventCenter, controller, parent)
{
    setID(QLatin1String(KcActionIds::NetDeleteOwn));
    setText(tr("ID_TOOLBAR_CLEAROWN"));
}

KcDeleteOwnAction::~KcDeleteOwnAction() = default;

QJsonObject KcDeleteOwnAction::clearCommand(int uid) const
{
    // A receiver's own uid differs from the sender's, so the command has to say whose strokes go.
    return QJsonObject{{QLatin1String(KcClearCommand::KeyType), QLatin1String(KcClearCommand::ClearOwn)},
                       {QLatin1String(KcClearCommand::KeyUid), uid}};
}

void KcDeleteOwnAction::clearHere(IKcNetStrokeController* controller, int uid)
{
    controller->deleteOwn(uid);
}

} // namespace KcScenarioFramework
