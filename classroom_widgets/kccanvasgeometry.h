#pragma once

#include "kcfacet_global.h"

#include <QRect>
#include <QSize>
#include <QString>

// Where a canvas window puts its canvas on a screen: the canvas size, the letterbox bars around
// it and the ratio the window then keeps. A function of the screen, so any screen can be tried.
class KCFACET_EXPORT KcCanvasGeometry
{
public:
    // The shared whiteboard: a teacher's canvas takes the screen when it is 16:9 or 4:3, else
    // the largest 16:9 rectangle; a listener's the largest rectangle of its given ratio (any
    // other ratio text gets 16:9 and is kept as given).
    static KcCanvasGeometry forNetCanvas(const QSize& screen, bool isTeacher, const QString& ratio);
    // The booth canvas: the canvas keeps the size it was given (the whole screen for a teacher).
    static KcCanvasGeometry forCanvasSize(const QSize& screen, const QSize& canvas);

    QString ratio() const { return m_ratio; }
    QSize canvas() const { return m_canvas; }
    // Width of the left and of the right bar; height of the top and of the bottom bar.
    int sideBar() const { return m_sideBar; }
    int topBar() const { return m_topBar; }
    QRect canvasRect() const { return QRect(QPoint(m_sideBar, m_topBar), m_canvas); }

private:
    KcCanvasGeometry(const QSize& screen, const QString& ratio, const QSize& canvas);

    QString m_ratio;
    QSize m_canvas;
    int m_sideBar = 0;
    int m_topBar = 0;
};
