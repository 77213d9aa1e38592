#pragma once

#include "kcfacet_global.h"

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

namespace kcfacet {
class KcToolButton;
}

// The listener screen's floating bar (device adjust, hand-up, exit): it hides itself after a
// spell without use, unless a hand is up, and any of its buttons drags it.
class KCFACET_EXPORT KcListenerToolBarWidget : public QWidget
{
    Q_OBJECT

public:
    // What the screen shows; decides whether a hand may be raised.
    enum DisplayMode {
        CoursePage = 0,       // classroom not yet a member
        Reserved = 1,
        ClassView = 2,
        InInteraction = 3,    // own classroom in an interaction
        InteractionEnded = 4,
        NetworkLost = 5,
    };

    explicit KcListenerToolBarWidget(QWidget* parent = nullptr);

    void initWidget();
    void setMoveArea(int width, int height);
    void setDisplayMode(DisplayMode mode);
    // The hand shows lowered.
    void setHandupNormal();
    void resetInitStatus(bool enable);
    // Shows the bar and restarts the hide delay, or hides it.
    void setToolBarVisible(bool visible);
    // The spell without use after which the bar hides (15000 ms unless set).
    void setHideDelay(int ms);

    kcfacet::KcToolButton* handUpButton() const { return m_handUpButton; }
    kcfacet::KcToolButton* exitButton() const { return m_exitButton; }
    kcfacet::KcToolButton* adjustButton() const { return m_adjustButton; }

signals:
    void signalUserHandUp(bool bHandUp);
    void signalSetBtnClicked();
    void signalSignalBtnClicked();
    void signalUserExit();
    void signalToolBarHide();
    void signalAdjustBtnClicked();

private slots:
    void slotHideToolBar();
    void slotUserHandUpBtnClicked();
    void slotSetBtnClicked();
    void slotSignalBtnClicked();
    void slotUserExit();
    void slotToolBarMove(QPoint point);
    void slotUserAdjustBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void hideWithTimerStopped();

    double m_scale;
    QWidget* m_backWidget = nullptr;
    kcfacet::KcToolButton* m_handUpButton = nullptr;
    kcfacet::KcToolButton* m_exitButton = nullptr;
    kcfacet::KcToolButton* m_adjustButton = nullptr;
    QTimer m_hideTimer;
    QSize m_moveArea{0, 0};
    bool m_dragging = false;
    QPoint m_pressPoint;
    bool m_handRaised = false;
};
