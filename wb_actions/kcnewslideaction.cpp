/*
 * Adds a page at the current page's index and makes it current.
 */
#include "kcnewslideaction.h"

#include "ikccanvas.h"
#include "ikccanvaspages.h"
#include "kccontrolleractionconstants.h"

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcNewSlideAction::KcNewSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent)
    : KcSlideAction(SlideNewPage, scenario, parent)
{
    setText(QObject::tr(SlideNewPage));
}

KcNewSlideAction::KcNewSlideAction(QObject* parent)
    : KcSlideAction(SlideNewPage, parent)
{
    setText(QObject::tr(SlideNewPage));
}

bool KcNewSlideAction::movePage(IKcCanvas* canvas, IKcCanvasPages* pages, IKcCanvasPage* current)
{
    // With page index 2 current, the new page is requested at index 2 as well.
    IKcCanvasPage* created = pages->createPage(pages->indexOf(current));
    // A failed creation leaves the current page as it was.
    if (!created)
        return false;
    canvas->setCurrentPage(created, 0);
    return true;
}

} // namespace ControllerAction
