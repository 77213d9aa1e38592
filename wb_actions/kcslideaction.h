#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

class IKcCanvasPage;
class IKcCanvasPages;

namespace ControllerAction {

// What the page actions share: the canvas (their own, else the scenario's current one), its
// pages and the page shown; a page move that took place is followed by signalSlideChanged().
class KCCONTROLLERACTION_EXPORT KcSlideAction : public KcBaseCustomAction
{
    Q_OBJECT

signals:
    void signalSlideChanged();

protected:
    KcSlideAction(const char* id, Slatecore::IKcScenario*& scenario, QObject* parent);
    KcSlideAction(const char* id, QObject* parent);

    // Moves from current to another page of pages; true when the canvas shows another page.
    virtual bool movePage(IKcCanvas* canvas, IKcCanvasPages* pages, IKcCanvasPage* current) = 0;

private slots:
    void slotTriggered(bool checked);
};

} // namespace ControllerAction
