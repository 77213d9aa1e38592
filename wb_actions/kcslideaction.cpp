/*
 * Turns a trigger into a page move: it resolves the canvas, its pages and the current page, then
 * lets the subclass's movePage() choose the target.
 */
#include "kcslideaction.h"

#include "ikccanvas.h"
#include "ikccanvaspages.h"

namespace ControllerAction {

KcSlideAction::KcSlideAction(const char* id, Slatecore::IKcScenario*& scenario, QObject* parent)
    : KcSlideAction(id, parent)
{
    // The delegated constructor has already set the id and connected the trigger; only the
    // scenario is added here.
    setScenario(scenario);
}

KcSlideAction::KcSlideAction(const char* id, QObject* parent)
    : KcBaseCustomAction(parent)
{
    setID(QLatin1String(id));
    connect(this, &QAction::triggered, this, &KcSlideAction::slotTriggered);
}

void KcSlideAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = ownOrScenarioCanvas();
    IKcCanvasPages* pages = canvas ? canvas->getPages() : nullptr;
    // A null at one step makes the later ones null, so movePage() gets no null argument.
    IKcCanvasPage* current = pages ? canvas->currentPage() : nullptr;
    if (current && movePage(canvas, pages, current))
        emit signalSlideChanged();
}

} // namespace ControllerAction
