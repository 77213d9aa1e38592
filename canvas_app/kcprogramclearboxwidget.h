#pragma once

#include "kcclearboxwidget.h"

namespace CanvasProgram {

// The teacher's clear box in this program: a choice is announced to the request object, which
// sends it to the classroom program and clears locally, instead of triggering a delete action.
class KcClearBoxWidget : public ::KcClearBoxWidget
{
    Q_OBJECT

public:
    using ::KcClearBoxWidget::KcClearBoxWidget;

signals:
    void signalClearAllBtnClicked();
    void signalClearOwnBtnClicked();
    void signalClearOtherBtnClicked();

protected:
    void applyChoice(ClearChoice choice) override;
};

} // namespace CanvasProgram
