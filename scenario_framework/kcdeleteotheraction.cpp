/*
 * Supplies the id, label, command and local clearing for removing the strokes of all classrooms
 * but one. The uid names the classroom whose strokes stay, in the command as well as in the local
 * call.
 */
#include "kcdeleteotheraction.h"

#include "ikcnetstrokecontroller.h"
#include "kcactionids.h"
#include "kcapplicationactionsconstants.h"

namespace KcScenarioFramework {

KcDeleteOtherAction::KcDeleteOtherAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller, QObject* parent)
    : KcNetDeleteAction(eventCenter, controller, parent)
{
    setID(QLatin1String(KcActionIds::NetDeleteOther));
    setText(tr("ID_TOOLBAR_CLEAROTHER"));
}

KcDeleteOtherAction::~KcDeleteOtherAction() = default;

QJsonObject KcDeleteOtherAction::clearCommand(int uid) const
{
    // The uid travels along because "others" has no meaning until a receiver knows whom to spare.
    return QJsonObject{{QLatin1String(KcClearCommand::KeyType), QLatin1String(KcClearCommand::ClearOthers)},
                       {QLatin1String(KcClearCommand::KeyUid), uid}};
}

void KcDeleteOtherAction::clearHere(IKcNetStrokeController* controller, int uid)
{
    controller->deleteOthers(uid);
}

} // namespace KcScenarioFramework
