/*
 * Runs a draggable bar with adjust, hand-up and exit buttons that hides itself after a period.
 * Clicks arrive as button signals, change the bar's state and leave as the bar's own signals.
 * m_hideTimer and m_handRaised are the shared state: raising the hand stops the countdown and
 * lowering it starts a new one. Drags on the buttons and on the bar itself both end in
 * slotToolBarMove(), which depends on the area given to setMoveArea().
 */
#include "kclistenertoolbarwidget.h"

#include "kcclassroomwidgetconstants.h"
#include "kctoolbutton.h"

#include <kcwidgetscale.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

using namespace KcClassroomWidgetConstants;
using kcfacet::KcToolButton;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcListenerToolBarWidget::KcListenerToolBarWidget(QWidget* parent)
    : QWidget(parent)
    , m_scale(KcWidgetScale::appScaleFactor())
{
    initWidget();
    m_hideTimer.setInterval(kToolBarHideMs);
    // Counting begins at construction, not when the bar is first shown.
    m_hideTimer.start();
    connect(&m_hideTimer, &QTimer::timeout, this, &KcListenerToolBarWidget::slotHideToolBar);
}

void KcListenerToolBarWidget::initWidget()
{
    setFixedSize(px(kToolBarWidth, m_scale), px(kToolBarHeight, m_scale));
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    m_backWidget->setStyleSheet(QLatin1String(kToolBarStyle));

    // Gives the three buttons the same size and parent; the list is in the order normal, hover,
    // disabled.
    auto makeButton = [this](const char* name, const QVector<QString>& images, const QString& text) {
        auto* button = new KcToolButton(m_scale, m_backWidget);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(px(kToolButtonWidth, m_scale), px(kToolButtonHeight, m_scale));
        button->setImages(images, text);
        return button;
    };
    m_handUpButton = makeButton("userHandupBtn",
                                {QLatin1String(kHandNormal), QLatin1String(kHandHover), QLatin1String(kHandDisable)},
                                tr("ID_LISTENER_HANDUP"));
    m_handUpButton->setButtonEnabled(true);
    m_exitButton = makeButton("userExitBtn", {QLatin1String(kExitNormal), QLatin1String(kExitPress)},
                              tr("ID_THUMBNAIL_EXIT"));
    m_adjustButton = makeButton("adjustBtn", {QLatin1String(kAdjustNormal), QLatin1String(kAdjustPress)},
                                tr("ID_ADJUSTMENT"));

    auto* row = new QHBoxLayout(m_backWidget);
    row->setContentsMargins(px(kToolBarMarginLeft, m_scale), px(kToolBarMarginTop, m_scale),
                            px(kToolBarMarginRight, m_scale), px(kToolBarMarginBottom, m_scale));
    row->setSpacing(px(kToolBarSpacing, m_scale));
    // The order of these calls is the order on screen, left to right, and differs from the order
    // of creation.
    row->addWidget(m_adjustButton);
    row->addWidget(m_handUpButton);
    row->addWidget(m_exitButton);
    auto* barLayout = new QHBoxLayout(this);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(m_backWidget);

    connect(m_handUpButton, &KcToolButton::signalButtonClicked, this,
            &KcListenerToolBarWidget::slotUserHandUpBtnClicked);
    connect(m_exitButton, &KcToolButton::signalButtonClicked, this, &KcListenerToolBarWidget::slotUserExit);
    connect(m_adjustButton, &KcToolButton::signalButtonClicked, this,
            &KcListenerToolBarWidget::slotUserAdjustBtnClicked);
    // Lets a drag that begins on a button move the whole bar.
    for (KcToolButton* button : {m_handUpButton, m_exitButton, m_adjustButton})
        connect(button, &KcToolButton::signalButtonMoved, this, &KcListenerToolBarWidget::slotToolBarMove);
}

void KcListenerToolBarWidget::setMoveArea(int width, int height)
{
    m_moveArea = QSize(width, height);
}

// Changes only whether the hand-up button can be used; a raised hand and the hide timer are left
// alone.
void KcListenerToolBarWidget::setDisplayMode(DisplayMode mode)
{
    switch (mode) {
    case CoursePage:
    case Reserved:
    case InInteraction:
    case NetworkLost:
        m_handUpButton->setButtonEnabled(false);
        break;
    case ClassView:
    case InteractionEnded:
        m_handUpButton->setButtonEnabled(true);
        break;
    default:
        qDebug("KcListenerToolBarWidget: display mode %d leaves the hand-up button as it is", int(mode));
        break;
    }
}

// Lowers the hand without emitting signalUserHandUp, so a reset from outside is not reported as a
// user's click.
void KcListenerToolBarWidget::setHandupNormal()
{
    m_handUpButton->setNormalImage(QLatin1String(kHandNormal));
    m_handUpButton->setTextSelected(false);
    m_handRaised = false;
}

// Enabling also lowers the hand, while disabling keeps its picture and state.
void KcListenerToolBarWidget::resetInitStatus(bool enable)
{
    if (enable)
        setHandupNormal();
    m_handUpButton->setButtonEnabled(enable);
}

void KcListenerToolBarWidget::setToolBarVisible(bool visible)
{
    // Starting a running timer restarts it, so each call with true gives the full delay again.
    if (visible)
        m_hideTimer.start();
    else
        m_hideTimer.stop();
    setVisible(visible);
}

void KcListenerToolBarWidget::setHideDelay(int ms)
{
    // On a running timer the new delay counts from now; a stopped timer stays stopped.
    m_hideTimer.setInterval(ms);
}

// The bar is already hidden when receivers get the signal, as with the exit and adjust clicks.
void KcListenerToolBarWidget::slotHideToolBar()
{
    hideWithTimerStopped();
    emit signalToolBarHide();
}

void KcListenerToolBarWidget::slotUserHandUpBtnClicked()
{
    // The state flips first, and the picture, caption, timer and signal then all follow the new
    // value.
    m_handRaised = !m_handRaised;
    if (m_handRaised) {
        m_handUpButton->setNormalImage(QLatin1String(kHandSelect));
        m_handUpButton->setTextSelected(true);
        m_hideTimer.stop(); // the bar stays while the hand is up
    } else {
        m_handUpButton->setNormalImage(QLatin1String(kHandNormal));
        m_handUpButton->setTextSelected(false);
        m_hideTimer.start();
    }
    emit signalUserHandUp(m_handRaised);
}

void KcListenerToolBarWidget::slotSetBtnClicked()
{
    hideWithTimerStopped();
    emit signalSetBtnClicked();
}

void KcListenerToolBarWidget::slotSignalBtnClicked()
{
    hideWithTimerStopped();
    emit signalSignalBtnClicked();
}

void KcListenerToolBarWidget::slotUserExit()
{
    hideWithTimerStopped();
    emit signalUserExit();
}

void KcListenerToolBarWidget::slotUserAdjustBtnClicked()
{
    hideWithTimerStopped();
    emit signalAdjustBtnClicked();
}

// Keeps the bar inside the move area. With an area 1000 wide and a bar of 208, x = 900 becomes 792
// and x = -5 becomes 0; an area only 100 wide gives -108.
void KcListenerToolBarWidget::slotToolBarMove(QPoint point)
{
    // Lower bound first, so an area smaller than the bar leaves it at the upper bound.
    const int x = std::min(std::max(point.x(), 0), m_moveArea.width() - width());
    const int y = std::min(std::max(point.y(), 0), m_moveArea.height() - height());
    move(x, y);
}

void KcListenerToolBarWidget::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    // Remembers where inside the bar it was grabbed, so the bar does not jump to the cursor when
    // the drag starts.
    m_pressPoint = event->pos();
    event->accept();
}

void KcListenerToolBarWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The difference is the wanted top left corner: grabbed at (20, 10) with the cursor now at
    // (500, 300), the bar is asked to go to (480, 290).
    if (m_dragging)
        slotToolBarMove(event->globalPos() - m_pressPoint);
}

void KcListenerToolBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Stopping the timer keeps a later timeout from emitting signalToolBarHide for a bar that a click
// has already hidden.
void KcListenerToolBarWidget::hideWithTimerStopped()
{
    m_hideTimer.stop();
    hide();
}
