/*
 * Switches the canvas to the following page, or returns false and changes nothing.
 */
#include "kcnextslideaction.h"

#include "ikccanvas.h"
#include "ikccanvaspages.h"
#include "kccontrolleractionconstants.h"

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcNextSlideAction::KcNextSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent)
    : KcSlideAction(SlideNext, scenario, parent)
{
}

KcNextSlideAction::KcNextSlideAction(QObject* parent)
    : KcSlideAction(SlideNext, parent)
{
}

bool KcNextSlideAction::movePage(IKcCanvas* canvas, IKcCanvasPages* pages, IKcCanvasPage* current)
{
    const int index = pages->indexOf(current) + 1;
    // Indexes end at count - 1: with three pages and index 2 current, the next index 3 is refused,
    // so there is no wrap-around.
    if (index > pages->count() - 1)
        return false;
    IKcCanvasPage* target = pages->page(index);
    if (!target)
        return false;
    canvas->switchPage(current, target);
    return true;
}

} // namespace ControllerAction
