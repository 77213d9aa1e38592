#pragma once

#include "kcfacet_global.h"

#include <QTimer>
#include <QWidget>

// The short notice that a canvas picture was saved; it hides itself after three seconds.
class KCFACET_EXPORT KcSaveCanvasWidget : public QWidget
{
    Q_OBJECT

public:
    KcSaveCanvasWidget(double scale, bool topLevel, QWidget* parent);

    // Shows the notice and (re)starts its three seconds.
    void showNotice();
    void hideNotice();
    bool isTimerActive() const { return m_timer.isActive(); }
    int remainingMs() const { return m_timer.remainingTime(); }

private slots:
    void slotOpenFolder();
    void slotTimerEnd();

private:
    double m_scale;
    QTimer m_timer;
};
