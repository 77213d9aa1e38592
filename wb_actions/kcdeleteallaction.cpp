/*
 * Sends the delete-all command to the page that is current at the moment of the trigger. Without a
 * canvas or a current page the trigger does nothing.
 */
#include "kcdeleteallaction.h"

#include "ikccanvas.h"
#include "ikccanvaspage.h"
#include "kccontrolleractionconstants.h"

namespace ControllerAction {

KcDeleteAllAction::KcDeleteAllAction(IKcCanvas* canvas, QObject* parent)
    : KcBaseCustomAction(parent)
{
    setCanvas(canvas);
    connect(this, &QAction::triggered, this, &KcDeleteAllAction::slotTriggered);
}

void KcDeleteAllAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvasPage* page = canvas() ? canvas()->currentPage() : nullptr;
    if (page)
        page->executeCommand(QLatin1String(KcControllerActionConstants::CommandDeleteAll));
}

} // namespace ControllerAction
