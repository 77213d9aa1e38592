/*
 * Supplies the parts in which clearing the whole whiteboard differs from the base class's other
 * delete actions: id, label, command for the other classrooms and local clearing. Command and
 * local clearing must cover the same strokes.
 */
#include "kcdeleteallaction.h"

#include "ikcnetstrokecontroller.h"
#include "kcactionids.h"
#include "kcapplicationactionsconstants.h"

namespace KcScenarioFramework {

KcDeleteAllAction::KcDeleteAllAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller, QObject* parent)
    : KcNetDeleteAction(eventCenter, controller, parent)
{
    setID(QLatin1String(KcActionIds::NetDeleteAll));
    setText(tr("ID_TOOLBAR_CLEARALL"));
}

KcDeleteAllAction::~KcDeleteAllAction() = default;

QJsonObject KcDeleteAllAction::clearCommand(int uid) const
{
    Q_UNUSED(uid)
    return QJsonObject{{QLatin1String(KcClearCommand::KeyType), QLatin1String(KcClearCommand::ClearAll)}};
}

void KcDeleteAllAction::clearHere(IKcNetStrokeController* controller, int uid)
{
    // No uid is needed, as no strokes are spared; the controller must not be null.
    Q_UNUSED(uid)
    controller->deleteAll();
}

} // namespace KcScenarioFramework
