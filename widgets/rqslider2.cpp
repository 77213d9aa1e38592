/*
 * Replaces QSlider's mouse handling with direct positioning: a press on the handle or groove sets
 * the value under the pointer, and moves follow until the release. Signals of its own report each
 * stage.
 */
#include "rqslider2.h"

#include "kcdeviceadjustconstants.h"

#include <QMouseEvent>

#include <algorithm>

using namespace KcDeviceAdjustConstants;

RqSlider2::RqSlider2(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
}

// With a range of 0 to 100 and a width of 200, x = 50 gives 25 and x = -10 is raised to 0; x = 250
// gives 125, which setValue limits to 100.
int RqSlider2::valueAt(int x) const
{
    const int value = int(minimum() + double(maximum() - minimum()) * x / width());
    return std::max(value, minimum());
}

void RqSlider2::mousePressEvent(QMouseEvent* event)
{
    emit sigSPressed();
    const int w = width();
    const int h = height();
    const double fraction = maximum() != 0 ? double(value()) / maximum() : 0.0;
    const int handleX = std::max(0, int(fraction * w - h / 2.0)) - kSliderHandleSlack;
    const QRect handle(handleX, 0, h + 2 * kSliderHandleSlack, h);
    // The groove is the middle half of the height: for a height of 20, rows 5 to 14.
    const int grooveHeight = h / 2;
    const QRect groove(0, (h - grooveHeight) / 2, w, grooveHeight);
    if (!handle.contains(event->pos()) && !groove.contains(event->pos()))
        return;
    m_pressed = true;
    setValue(valueAt(event->pos().x()));
}

void RqSlider2::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    setValue(valueAt(event->pos().x()));
    emit sigSMoveValueChange(value());
}

void RqSlider2::mouseReleaseEvent(QMouseEvent*)
{
    emit sigSReleased();
    emit sigSReleaseValueChange(value());
    m_pressed = false;
}
