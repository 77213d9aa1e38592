/*
 * Turns left-button mouse events into press, move and release calls on the canvas's active tool,
 * in scene coordinates. m_pressed links the three: moves and the release count only after a left
 * press. The tool is looked up afresh for each event, so it may change during a drag. Resizes go
 * to the canvas, which adjusts the scenes.
 */
#include "kccanvasview.h"

#include "kccanvas.h"
#include "kccanvastool.h"

#include <QMouseEvent>

KcCanvasView::KcCanvasView(KcCanvas* canvas)
    : m_canvas(canvas)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With top-left alignment and no anchors, a resize does not recentre the scene.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent"));
    viewport()->setAutoFillBackground(false);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setRenderHint(QPainter::Antialiasing, true);
}

void KcCanvasView::mousePressEvent(QMouseEvent* event)
{
    // Sent for every button and before the tool is looked up, so a directly connected slot can
    // still change the tool this press reaches.
    emit signalCanvasMousePress();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    if (KcCanvasTool* tool = m_canvas ? m_canvas->activeTool() : nullptr)
        tool->toolPress(mapToScene(event->pos()));
}

void KcCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    if (KcCanvasTool* tool = m_canvas ? m_canvas->activeTool() : nullptr)
        tool->toolMove(mapToScene(event->pos()));
}

void KcCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (KcCanvasTool* tool = m_canvas ? m_canvas->activeTool() : nullptr)
        tool->toolRelease(mapToScene(event->pos()));
}

void KcCanvasView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (m_canvas)
        m_canvas->viewResized(viewport()->size());
}
