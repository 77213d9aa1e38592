#pragma once

#include "facet_global.h"

#include <QSlider>

// A horizontal slider that jumps to the pressed point and follows the mouse from there; presses
// away from the groove band and the handle are ignored.
class FACET_EXPORT RqSlider2 : public QSlider
{
    Q_OBJECT
public:
    explicit RqSlider2(QWidget* parent);

signals:
    void sigSReleaseValueChange(int v);
    void sigSMoveValueChange(int v);
    void sigSPressed();
    void sigSReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(int x) const;

    bool m_pressed = false;
};
