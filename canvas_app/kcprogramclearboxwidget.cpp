/*
 * Turns the choice made in the clear box into one of three signals and deletes no strokes itself.
 */
#include "kcprogramclearboxwidget.h"

namespace CanvasProgram {

void KcClearBoxWidget::applyChoice(ClearChoice choice)
{
    switch (choice) {
    case ClearAll:
        emit signalClearAllBtnClicked();
        break;
    case ClearOwn:
        emit signalClearOwnBtnClicked();
        break;
    case ClearOther:
        emit signalClearOtherBtnClicked();
        break;
    }
}

} // namespace CanvasProgram
