/*
 * Paints a dialog from a stretched shadow picture and lets the left mouse button drag it. The
 * margins and colour set from outside are kept in members, and each paint reads them, composes the
 * picture at the current size and derives the window's shape from it.
 */
#include "kcshadowwidget.h"

#include "kcmessageconstants.h"
#include "kcnineslice.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

using namespace KcMessageConstants;

KcShadowWidget::KcShadowWidget(QWidget* parent, QPixmap shadow)
    : QDialog(parent)
    , m_shadow(shadow.isNull() ? QPixmap(QLatin1String(kBuiltInShadow)) : shadow)
    , m_left(kShadowMargin)
    , m_top(kShadowMargin)
    , m_right(kShadowMargin)
    , m_bottom(kShadowMargin)
{
    // True only when the fallback picture was chosen and failed to load; construction still goes
    // on.
    if (m_shadow.isNull())
        qWarning("KcShadowWidget: the built-in shadow picture is missing");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setContentsMargins(m_left, m_top, m_right, m_bottom);
}

void KcShadowWidget::setBackgroundColor(QColor color)
{
    m_background = color;
    update();
}

void KcShadowWidget::setContentMargin(int left, int top, int right, int bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    setContentsMargins(left, top, right, bottom);
}

void KcShadowWidget::mousePressEvent(QMouseEvent* event)
{
    // Offset from window corner to cursor: window at (100, 50), press at (130, 70) gives (30, 20),
    // which each move subtracts again.
    m_dragX = event->globalPos().x() - pos().x();
    m_dragY = event->globalPos().y() - pos().y();
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
}

void KcShadowWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void KcShadowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_dragX, m_dragY));
}

void KcShadowWidget::paintEvent(QPaintEvent*)
{
    const QPixmap composed = QPixmap::fromImage(KcNineSlice::compose(m_shadow.toImage(), size()));
    QPainter painter(this);
    painter.drawPixmap(0, 0, composed);
    // The content rectangle keeps a fixed 6-pixel edge at the right and bottom.
    painter.setPen(m_background);
    painter.setBrush(m_background);
    painter.drawRect(m_left, m_top, width() - m_left - kShadowMargin, height() - m_top - kShadowMargin);
    // Set on each paint because the mask must match the size just composed.
    setMask(composed.mask());
}
