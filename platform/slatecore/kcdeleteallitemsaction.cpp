/*
 * Turns a trigger of the action into the delete-all command for the current page. One constant
 * serves as both action ID and page command, and without a canvas or current page the trigger does
 * nothing.
 */
#include "kcdeleteallitemsaction.h"

#include "ikccanvas.h"
#include "ikccanvaspage.h"
#include "kcslatecoreconstants.h"

namespace Slatecore {

KcDeleteAllItemsAction::KcDeleteAllItemsAction(QObject* parent)
    : KcBaseCustomAction(parent)
{
    setID(QLatin1String(KcSlatecoreConstants::CommandDeleteAll));
    connect(this, &QAction::triggered, this, &KcDeleteAllItemsAction::slotTriggered);
}

void KcDeleteAllItemsAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = resolveCanvas();
    IKcCanvasPage* page = canvas ? canvas->currentPage() : nullptr;
    if (page)
        page->executeCommand(QLatin1String(KcSlatecoreConstants::CommandDeleteAll));
}

} // namespace Slatecore
