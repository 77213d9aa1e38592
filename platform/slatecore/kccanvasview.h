#pragma once

#include <QGraphicsView>

class KcCanvas;

// Shows the current page in canvas pixels (the scene follows the view's size) and hands the
// pointer to the canvas's active tool. It paints only the scene, so a transparent scene shows
// what lies below.
class KcCanvasView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit KcCanvasView(KcCanvas* canvas);
    // The canvas is going: the pointer no longer reaches a tool.
    void detachCanvas() { m_canvas = nullptr; }

signals:
    void signalCanvasMousePress();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    KcCanvas* m_canvas = nullptr;
    bool m_pressed = false;
};
