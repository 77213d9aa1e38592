#pragma once

#include "facet_global.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A short grey notice that floats above every window at a given screen position and closes
// (and deletes) itself two seconds after it is shown; one toast per message.
class FACET_EXPORT KcToastWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KcToastWidget(QWidget* parent = nullptr);

    // The process-wide toast; a shown toast deletes itself, so after it closed a new one is made.
    static KcToastWidget* instance();

    // The toast's own scale for a primary screen of the given available width (not the
    // application's "scalefactor": the toast shrinks only up to 1024 pixels).
    static double scaleForScreenWidth(int availableWidth);
    // The scale every toast uses now: 0.0 until the first showDialog.
    static double currentScale();
    // The label's style sheet at a scale.
    static QString labelStyleSheet(double scale);

public slots:
    // Shows text with the toast's top-left corner at (x, y) in screen coordinates.
    void showDialog(QString text, double x, double y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void fit();

    QLabel* m_label = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
