/*
 * Animates a busy spinner with a widget timer: each tick advances m_angle and asks for a repaint,
 * and paintEvent draws the ring afresh from the angle, the colour and the widget's smaller side.
 * m_timerId is both the timer's handle and the running flag, with -1 meaning stopped, so starting,
 * stopping and changing the delay have to keep it in step with the timer.
 */
#include "cbusyindicator.h"

#include "kcmessageconstants.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

using namespace KcMessageConstants;

namespace {

struct Capsule {
    int outer;
    int height;
};

// A capsule's length is the outer radius less 38% of it, which leaves the middle open: for s = 41,
// outer is 20, int(7.6) = 7 stays free and height is 13.
Capsule capsuleFor(int s)
{
    const int outer = (s - 1) / 2;
    return {outer, outer - int(outer * 0.38)};
}

// Small indicators get relatively wider capsules, so that they stay visible.
int capsuleWidth(int s)
{
    const int h = capsuleFor(s).height;
    return s <= kIndicatorSmall ? int(h * 0.35) : int(h * 0.23);
}

} // namespace

CBusyIndicator::CBusyIndicator(QWidget* parent)
    : QWidget(parent)
    , m_delay(kIndicatorDelayMs)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QLatin1String(kDimStyle));
}

void CBusyIndicator::startAnimation()
{
    m_angle = 0;
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay, Qt::CoarseTimer);
}

void CBusyIndicator::stopAnimation()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    update();
}

void CBusyIndicator::setAnimationDelay(int delay)
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_delay = delay;
    // m_timerId still holds the killed timer's id here, which tells that the spinner was running
    // and needs a new timer.
    if (m_timerId != -1)
        m_timerId = startTimer(m_delay, Qt::CoarseTimer);
}

void CBusyIndicator::setDisplayedWhenStopped(bool state)
{
    m_displayedWhenStopped = state;
    update();
}

void CBusyIndicator::setColor(QColor color)
{
    m_color = color;
    update();
}

void CBusyIndicator::timerEvent(QTimerEvent*)
{
    m_angle = (m_angle + kIndicatorStep) % 360;
    update();
}

QSize CBusyIndicator::sizeHint() const
{
    return QSize(kIndicatorSize, kIndicatorSize);
}

int CBusyIndicator::heightForWidth(int width) const
{
    return width;
}

void CBusyIndicator::paintEvent(QPaintEvent*)
{
    if (!m_displayedWhenStopped && !isAnimated())
        return;
    const int s = std::min(width(), height());
    const Capsule capsule = capsuleFor(s);
    const int cw = capsuleWidth(s);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kIndicatorCapsules; ++i) {
        QColor color = m_color;
        // Capsule 0 is opaque and leads; each later one sits a step behind it and is fainter,
        // which makes the tail.
        color.setAlphaF(1.0 - double(i) / kIndicatorCapsules);
        painter.setBrush(color);
        painter.save();
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle - kIndicatorStep * i);
        painter.drawRoundedRect(-cw / 2, -capsule.outer, cw, capsule.height, cw / 2, cw / 2);
        painter.restore();
    }
}
