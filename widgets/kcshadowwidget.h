#pragma once

#include "facet_global.h"

#include <QColor>
#include <QDialog>
#include <QPixmap>

// A frameless dialog drawn on a nine-slice shadow picture, with a coloured content rectangle;
// the fully transparent shadow pixels are not part of the window. It can be dragged.
class FACET_EXPORT KcShadowWidget : public QDialog
{
    Q_OBJECT
public:
    // A null picture selects the library's built-in shadow.
    KcShadowWidget(QWidget* parent, QPixmap shadow);

    void setBackgroundColor(QColor color);
    void setContentMargin(int left, int top, int right, int bottom);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_shadow;
    int m_dragX = 0;
    int m_dragY = 0;
    QColor m_background = Qt::white;
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
    bool m_dragging = false;
};
