/*
 * Undoes one step on the own canvas's undo stack when the action is triggered. Canvas, pages and
 * stack are looked up at each trigger, and a missing one makes it do nothing.
 */
#include "kcundoaction.h"

#include "ikccanvas.h"
#include "ikccanvaspages.h"

#include <QUndoStack>

namespace ControllerAction {

KcUndoAction::KcUndoAction(IKcCanvas* canvas, QObject* parent)
    : KcBaseCustomAction(parent)
{
    setCanvas(canvas);
    connect(this, &QAction::triggered, this, &KcUndoAction::slotTriggered);
}

void KcUndoAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvasPages* pages = canvas() ? canvas()->getPages() : nullptr;
    QUndoStack* undoStack = pages ? pages->getUndoStack() : nullptr;
    if (undoStack)
        undoStack->undo();
}

} // namespace ControllerAction
