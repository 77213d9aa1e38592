/*
 * Supplies the backward step for KcSlideAction, which finds the canvas and pages on a trigger and
 * announces the move when movePage() returns true.
 */
#include "kcpreviousslideaction.h"

#include "ikccanvas.h"
#include "ikccanvaspages.h"
#include "kccontrolleractionconstants.h"

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcPreviousSlideAction::KcPreviousSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent)
    : KcSlideAction(SlidePrevious, scenario, parent)
{
}

KcPreviousSlideAction::KcPreviousSlideAction(QObject* parent)
    : KcSlideAction(SlidePrevious, parent)
{
}

bool KcPreviousSlideAction::movePage(IKcCanvas* canvas, IKcCanvasPages* pages, IKcCanvasPage* current)
{
    const int index = pages->indexOf(current) - 1;
    // On the first page, index 0 gives -1 and nothing moves; from index 3 the target is page 2.
    if (index < 0)
        return false;
    IKcCanvasPage* target = pages->page(index);
    if (!target)
        return false;
    canvas->switchPage(current, target);
    return true;
}

} // namespace ControllerAction
