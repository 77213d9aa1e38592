#pragma once

#include "kcfacet_global.h"

#include <QWidget>

// A tool box that pops up above a canvas tool bar: a frameless tool window of its own when its
// canvas window has no parent widget. The pen and eraser boxes close when another window becomes
// active (a click outside them).
class KCFACET_EXPORT KcCanvasPopupBox : public QWidget
{
    Q_OBJECT

public:
    // Frameless, and a tool window when topLevel.
    static void applyBoxFlags(QWidget* box, bool topLevel);

protected:
    KcCanvasPopupBox(double scale, bool topLevel, QWidget* parent);

    bool event(QEvent* event) override;

    double m_scale;
};
