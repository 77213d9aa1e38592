/*
 * Declares the spinner widget, whose look and timing are set through three Qt properties and whose
 * motion is switched by two slots.
 */
#pragma once

#include "facet_global.h"

#include <QColor>
#include <QWidget>

// A spinning ring of twelve fading capsules, turned one step per timer tick.
class FACET_EXPORT CBusyIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit CBusyIndicator(QWidget* parent = nullptr);

    int animationDelay() const { return m_delay; }
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    QColor color() const { return m_color; }
    bool isAnimated() const { return m_timerId != -1; }

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(QColor color);

protected:
    void timerEvent(QTimerEvent* event) override;
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_angle = 0;
    // Id of the running timer, or -1 when stopped; isAnimated() tests nothing else.
    int m_timerId = -1;
    // Timer interval in milliseconds; it has no default here, so the constructor must set it.
    int m_delay;
    // When false, paintEvent draws nothing while the timer is stopped.
    bool m_displayedWhenStopped = false;
    QColor m_color = Qt::darkGray;
};
