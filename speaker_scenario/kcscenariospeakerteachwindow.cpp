/*
 * Runs the speaker's screen for a class: a transparent overlay on screen 0 that steers the panel,
 * hand-up bar, countdown, dialogs, user list, interaction window and booth, and links them to the
 * room, the whiteboard program and the class schedule. The managers are set first, then initWindow
 * builds the bars, setClassData brings a class and showWindow presents it. endClass, exitClass and
 * a sign-in elsewhere all end in tearDownClass, which triggers the leave action, and m_leaving
 * keeps them from overlapping. Booth and whiteboard state is kept in application properties, so it
 * is not bound to this object.
 */
#include "kcscenariospeakerteachwindow.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcclassroommanager.h"
#include "ikceventcenter.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"
#include "kcactionids.h"
#include "kcadjustwidget.h"
#include "kcbasedialog.h"
#include "kccanvasipcmessage.h"
#include "kcclassschedule.h"
#include "kccounttimerwgt.h"
#include "kcextendscreenthumbnail.h"
#include "kcextendscreenthumbnailwidget.h"
#include "kcinteractivewidget.h"
#include "kcrightbar.h"
#include "kcscenarioactionsconstants.h"
#include "kcscenarioids.h"
#include "kcscreenlayout.h"
#include "kcspeakerteachconstants.h"
#include "kcipc.h"
#include "kcspeakercanvaslink.h"
#include "kcthumbnail.h"
#include "kcuserlistwidget.h"
#include "kcvisualizerwidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

using namespace KcSpeakerTeach;

namespace {
// The panel's class states: waiting for the start time (exit offered), running (class end offered).
constexpr int PanelClassWaiting = 1;
constexpr int PanelClassRunning = 2;

bool appFlag(const char* name)
{
    // A property that was never set gives an invalid QVariant, which reads as false, so an unset
    // flag counts as off.
    return QCoreApplication::instance()->property(name).toBool();
}
} // namespace

// Only the overlay and its helpers are made here. The panel and bars wait for initWindow, since
// they need managers that are set after construction. The application object has to exist already,
// and its scale property has to be set by now to take effect.
KcScenarioSpeakerTeachWindow::KcScenarioSpeakerTeachWindow(QWidget* parent)
    : QWidget(parent)
    , m_reporter(this)
{
    setObjectName(QStringLiteral("KcScenarioSpeakerTeachWindow"));
    setWindowTitle(QObject::tr("ID_WINDOW_TITLE"));
    // X11 passes no clicks through transparent pixels: the overlay takes no input at all.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TranslucentBackground);

    const QVariant scale = QCoreApplication::instance()->property(KcAppProperty::ScaleFactor);
    // Without the property m_scale keeps its initial value.
    if (scale.isValid())
        m_scale = scale.toDouble();
    const QRect screen = KcScreenLayout::instance()->geometry(0);
    m_screenWidth = screen.width();
    m_screenHeight = screen.height();
    setFixedSize(screen.size());
    m_toaster.setScreen(screen.size(), font());

    m_autoHideTimer = new QTimer(this);
    // The timer repeats: it fires every AutoHideMs until slotHideWindow has swapped the panel for
    // the bar and stops it.
    m_autoHideTimer->setInterval(AutoHideMs);
    m_schedule = new KcClassSchedule(this);
    // The panel and the countdown do not exist yet at this point, so the handlers look the
    // pointers up when the signal comes and skip a null one.
    connect(m_schedule, &KcClassSchedule::signalCountDown, this, [this](const QString& text) {
        if (m_countDown)
            m_countDown->setData(text);
    });
    connect(m_schedule, &KcClassSchedule::signalClassStarted, this, [this] {
        if (m_countDown)
            m_countDown->show();
        if (m_panel)
            m_panel->setClassState(PanelClassRunning);
    });
    // The schedule sends a text id, not a finished text; it is translated here, at the moment it
    // is shown.
    connect(m_schedule, &KcClassSchedule::signalReminder, this,
            [this](const QString& textId) { showToast(QObject::tr(textId.toUtf8().constData())); });
    // When the schedule reports the end, the class ends without the confirmation dialog and
    // without the group removal that slotClassOver adds.
    connect(m_schedule, &KcClassSchedule::signalClassOver, this, &KcScenarioSpeakerTeachWindow::endClass);

    m_canvasLink = new KcSpeakerCanvasLink(this);
    // Queued, so a message is handled from the event loop and not inside the call that received
    // it; sltRecvMsg can then send an answer without nesting into the receiver.
    connect(m_canvasLink->ipc(), &KcIPC::sigRecvInfo, this, &KcScenarioSpeakerTeachWindow::sltRecvMsg,
            Qt::QueuedConnection);
}

// The program keeps the window for the whole run; whoever deletes it also ends its windows.
KcScenarioSpeakerTeachWindow::~KcScenarioSpeakerTeachWindow()
{
    // These windows are created without a parent, so Qt does not delete them along with this one.
    // Pointers given up earlier through deleteLater were set to null, and deleting null does
    // nothing. The booth goes while m_canvasLink still exists, because it was handed the link's
    // ipc object.
    delete m_visualizer;
    delete m_classOverDialog;
    delete m_exitDialog;
    delete m_interactive;
    delete m_userList;
    delete m_adjust;
    delete m_countDown;
    delete m_panel;
    delete m_handupBar;
}

void KcScenarioSpeakerTeachWindow::setNetWorkManager(IKcNetWorkManager* manager)
{
    m_netWorkManager = manager;
    m_reporter.setNetWorkManager(manager);
}

// Needs setNetWorkManager to have run before: the monitor is taken from that manager, and without
// one the event centre is kept but gets no monitor.
void KcScenarioSpeakerTeachWindow::setEventCenter(IKcEventCenter* center)
{
    m_eventCenter = center;
    if (!m_eventCenter)
        return;
    IKcNetWorkStateMonitor* monitor = m_netWorkManager ? m_netWorkManager->getNetWorkStateMonitor() : nullptr;
    if (!monitor) {
        qWarning() << "speaker screen: no network-state monitor for the event centre";
        return;
    }
    m_eventCenter->setNetWorkStateMonitor(monitor);
}

void KcScenarioSpeakerTeachWindow::initWindow()
{
    // m_panel doubles as the mark that the window is built, so a repeated call does not create a
    // second set of widgets.
    if (m_panel)
        return;
    m_wall.ensure();
    initBars();
    m_countDown = new KcCountTimerWgt(nullptr, m_scale);
    m_countDown->setFixedSize(px(CountDownWidth), px(CountDownHeight));
    // Centred at the top edge: on a screen 1920 wide, a timer 300 wide goes to x = (1920 - 300) *
    // 0.5 = 810.
    m_countDown->move(static_cast<int>((m_screenWidth - m_countDown->width()) * 0.5), 0);
    m_countDown->hide();
}

void KcScenarioSpeakerTeachWindow::initBars()
{
    // The bar is as wide as its body plus the margin and stands flush with the right edge, halfway
    // down the screen.
    m_handupBar = new KcRightBar(nullptr);
    m_handupBar->setFixedSize(px(BarWidth) + px(BarMargin), px(BarHeight));
    m_handupBar->initWidget();
    m_handupBar->move(static_cast<int>(m_screenWidth - px(BarWidth + BarMargin)),
                      static_cast<int>((m_screenHeight - m_handupBar->height()) * 0.5));

    m_panel = new KcThumbnail(nullptr);
    m_panel->setFixedSize(px(PanelWidth), px(PanelHeight));
    m_panel->setIKcActionManager(m_actionManager);
    m_panel->setIKcClassRoomManager(m_classRoomManager);
    m_panel->initWidget();
    // The available height serves as the bottom edge, so the panel ends above a task bar at the
    // bottom: with 1040 available and a panel 600 high, y is 440. This counts on the available
    // area starting at y 0.
    const int available = KcScreenLayout::instance()->availableGeometry(0).height();
    m_panel->move(static_cast<int>(m_screenWidth - px(PanelWidth)), available - px(PanelHeight));

    connect(m_handupBar, &KcRightBar::sigRightBtnClicked, this, &KcScenarioSpeakerTeachWindow::slotWindowShow);
    connect(m_handupBar, &KcRightBar::signalRightBtnPos, this, &KcScenarioSpeakerTeachWindow::slotUpdateRightBtnPos);
    connect(m_panel, &KcThumbnail::signalOpenNetCanvas, this, &KcScenarioSpeakerTeachWindow::slotOpenNetCanvas);
    connect(m_panel, &KcThumbnail::signalUserAdjust, this, &KcScenarioSpeakerTeachWindow::slotUserAdjustWidgetShow);
    connect(m_panel, &KcThumbnail::signalUserExit, this, &KcScenarioSpeakerTeachWindow::slotUserExit);
    connect(m_panel, &KcThumbnail::signalClassoverClicked, this, &KcScenarioSpeakerTeachWindow::slotClassoverClicked);
    connect(m_panel, &KcThumbnail::signalListBtnClicked, this, &KcScenarioSpeakerTeachWindow::slotShowUserLis);
    // This connection exists before the first showing. showWindow and slotThumbWindowFixed ask for
    // it again with Qt::UniqueConnection, which is why it is not doubled.
    connect(m_panel, &KcThumbnail::signalThumbnailHide, this, &KcScenarioSpeakerTeachWindow::slotHideWindow);
    connect(m_panel, &KcThumbnail::signalStartInteractive, this, &KcScenarioSpeakerTeachWindow::slotStartInteractive);
    connect(m_panel, &KcThumbnail::signalWindowFixed, this, &KcScenarioSpeakerTeachWindow::slotThumbWindowFixed);
    connect(m_panel, &KcThumbnail::signalStartClass, this, &KcScenarioSpeakerTeachWindow::slotSpeakerStartClass);
    connect(m_panel, &KcThumbnail::signalSpeakerSwitchUser, this, &KcScenarioSpeakerTeachWindow::slotSpeakerSwitchUser);
    connect(m_panel, &KcThumbnail::signalOnVisualizer, this, &KcScenarioSpeakerTeachWindow::slotOnVisualizer);
    connect(m_panel, &KcThumbnail::signalSwitchVideoSource, this, &KcScenarioSpeakerTeachWindow::slotSwitchVideoSource);
    connect(m_panel, &KcThumbnail::signalUserViewChanged, this, &KcScenarioSpeakerTeachWindow::slotUserInfoViewChanged);
}

// Takes over the record of a new class and can be called again for the next one. An empty record
// still resets the schedule data and the panel, but enters no whiteboard room.
void KcScenarioSpeakerTeachWindow::setClassData(const QJsonObject& record)
{
    m_record = record;
    m_leaving = false;
    // The schedule gets the record first, because the panel state below is chosen from its
    // isStarted.
    m_schedule->setClassData(record);
    if (m_panel) {
        m_panel->setClassData(record);
        m_panel->setClassState(m_schedule->isStarted() ? PanelClassRunning : PanelClassWaiting);
    }
    // A record without a course (a switch that carried none) has no whiteboard room.
    if (m_eventCenter && !m_record.isEmpty()) {
        m_eventCenter->enterCourseRoom();
        // Remembers that the room was entered, so that leaveWhiteboardRoom leaves it once and does
        // nothing for a record without a course.
        m_inWhiteboardRoom = true;
    }
}

// Expects setClassData to have run, since the countdown depends on the schedule. The panel is
// shown and the hand-up bar hidden; from then on slotHideWindow and slotWindowShow swap the two.
void KcScenarioSpeakerTeachWindow::showWindow()
{
    QGuiApplication::restoreOverrideCursor();
    show();
    m_leaving = false;
    // With a single screen the condition stops at the count, and the wall is neither created nor
    // shown here.
    if (KcScreenLayout::instance()->screenCount() > 1 && m_wall.ensure())
        m_wall.show();
    if (m_handupBar)
        m_handupBar->hide();
    if (m_panel)
        m_panel->show();
    if (m_schedule->hasSchedule() && m_countDown) {
        // Before the start time the countdown stays hidden; signalClassStarted shows it once the
        // running schedule gets there.
        m_countDown->setVisible(m_schedule->isStarted());
        m_schedule->start();
    }
    m_autoHideTimer->start();
    // Each showing leaves exactly one connection of each source; hideWindow takes them away.
    connect(m_autoHideTimer, &QTimer::timeout, this, &KcScenarioSpeakerTeachWindow::slotHideWindow,
            Qt::UniqueConnection);
    // A pinned panel must not fold away on its own signal, so the connection is left out;
    // slotThumbWindowFixed makes it again on unpinning.
    if (m_panel && !m_panelPinned) {
        connect(m_panel, &KcThumbnail::signalThumbnailHide, this, &KcScenarioSpeakerTeachWindow::slotHideWindow,
                Qt::UniqueConnection);
    }
}

// Undoes showWindow: timer, schedule and both hide connections stop, and the panel, bar, wall and
// countdown disappear. The pin state is kept; tearDownClass is what resets it.
void KcScenarioSpeakerTeachWindow::hideWindow()
{
    // Left by a switch without the class being torn down here: the room goes with the lesson.
    leaveWhiteboardRoom();
    hide();
    // Set directly and not through setDesktopFrame, as the hidden window needs no repaint; the
    // next showing starts without the frame.
    m_desktopFrame = false;
    m_autoHideTimer->stop();
    m_schedule->stop();
    disconnect(m_autoHideTimer, &QTimer::timeout, this, &KcScenarioSpeakerTeachWindow::slotHideWindow);
    if (m_panel)
        disconnect(m_panel, &KcThumbnail::signalThumbnailHide, this, &KcScenarioSpeakerTeachWindow::slotHideWindow);
    if (m_handupBar)
        m_handupBar->hide();
    if (m_panel)
        m_panel->hide();
    m_wall.hide();
    if (m_countDown)
        m_countDown->hide();
}

void KcScenarioSpeakerTeachWindow::leaveWhiteboardRoom()
{
    if (!m_inWhiteboardRoom)
        return;
    // Cleared before the call, so that tearDownClass and a later hideWindow together leave the
    // room only once per entry.
    m_inWhiteboardRoom = false;
    if (m_eventCenter)
        m_eventCenter->exitCourseRoom();
}

// Folds the panel into the hand-up bar; the overlay itself stays. It serves the timer, the panel's
// own signal and the slots that open another window, so it may run when there is nothing to fold.
// A visible bar means the swap has already happened.
void KcScenarioSpeakerTeachWindow::slotHideWindow()
{
    if (!m_panel || (m_handupBar && m_handupBar->isVisible()))
        return;
    // Runs before the pin check, so the source popup closes even when the panel itself stays.
    m_panel->hideSourcePopup();
    if (m_panelPinned)
        return;
    m_panel->hide();
    if (m_handupBar)
        m_handupBar->show();
    // The timer has no work while the panel is hidden; slotWindowShow starts it again.
    m_autoHideTimer->stop();
}

// Unfolds the panel at the side where the bar stands and restarts the auto-hide, unless the panel
// is pinned. If the panel is already visible it is only brought to the front.
void KcScenarioSpeakerTeachWindow::slotWindowShow()
{
    if (!m_panel || !m_handupBar)
        return;
    if (!m_panel->isVisible()) {
        int x = m_handupBar->x();
        // A bar in the left half passes its own x to the panel. In the right half the panel is
        // wider than the bar and would run off the screen, so it is set flush with the right edge.
        if (x >= m_screenWidth * 0.5)
            x = static_cast<int>(m_screenWidth - px(PanelWidth));
        const int lowest = KcScreenLayout::instance()->availableGeometry(0).height() - m_panel->height();
        // The panel takes the bar's height but may not reach below the available area: with 1040
        // available and a panel 600 high the lowest y is 440, so a bar at 500 gives 440 and a bar
        // at 300 gives 300.
        m_panel->move(x, qMin(m_handupBar->y(), lowest));
        m_panel->show();
        m_handupBar->hide();
        if (!m_panelPinned)
            m_autoHideTimer->start();
    }
    m_panel->activateWindow();
}

// Pinning cuts both triggers of the auto-hide, the timer and the panel's signal, and unpinning
// restores both. The flag is needed as well, because other slots call slotHideWindow directly.
void KcScenarioSpeakerTeachWindow::slotThumbWindowFixed(bool fixed)
{
    if (fixed) {
        m_autoHideTimer->stop();
        if (m_panel)
            disconnect(m_panel, &KcThumbnail::signalThumbnailHide, this, &KcScenarioSpeakerTeachWindow::slotHideWindow);
    } else {
        m_autoHideTimer->start();
        if (m_panel) {
            connect(m_panel, &KcThumbnail::signalThumbnailHide, this, &KcScenarioSpeakerTeachWindow::slotHideWindow,
                    Qt::UniqueConnection);
        }
    }
    m_panelPinned = fixed;
}

void KcScenarioSpeakerTeachWindow::slotUpdateRightBtnPos(QString str)
{
    if (!m_handupBar)
        return;
    // Only the side changes, the height on the screen is kept. The new x also decides where
    // slotWindowShow unfolds the panel. A text other than BarLeft or BarRight changes nothing.
    if (str == QLatin1String(BarLeft)) {
        m_handupBar->moveToLeft(true);
        m_handupBar->move(0, m_handupBar->y());
    } else if (str == QLatin1String(BarRight)) {
        m_handupBar->moveToLeft(false);
        m_handupBar->move(static_cast<int>(m_screenWidth - m_handupBar->width()), m_handupBar->y());
    }
}

// Passes a change of the connection on to the panel, interaction window, wall and room. Reports
// that repeat the known state are dropped, so the work below runs once per change.
void KcScenarioSpeakerTeachWindow::slotInternetStatusChanged(bool bNormal)
{
    if (bNormal == m_networkOnline)
        return;
    if (m_panel) {
        m_panel->setNetStatus(bNormal);
        // Back online the panel offers the class end; before the start time it is the exit.
        if (bNormal && !m_schedule->isStarted())
            m_panel->setClassState(PanelClassWaiting);
    }
    if (m_interactive)
        m_interactive->slotInternetStatusChanged(bNormal);
    if (KcExtendScreenThumbnail* wall = m_wall.wall())
        wall->setNetworkState(bNormal);
    if (m_classRoomManager)
        m_classRoomManager->setNetworkState(bNormal);
    if (bNormal) {
        // The count is taken anew from the users, as offline it was only shown as 0; neither their
        // flags nor the hand-up queue were cleared here.
        refreshHandupCount();
    } else {
        if (m_handupBar)
            m_handupBar->setHandupNumbers(0);
        if (m_panel)
            m_panel->setHandupNumbers(0);
    }
    m_networkOnline = bNormal;
}

void KcScenarioSpeakerTeachWindow::screenCountChanged(int count)
{
    // The number is not needed: the wall is told that something changed, along with the uids now
    // on the panel's tiles, an empty list if there is no panel.
    Q_UNUSED(count)
    m_wall.screensChanged(m_leaving, m_panel ? m_panel->getThumbnailUids() : QList<int>(), m_classRoomManager);
}

void KcScenarioSpeakerTeachWindow::setDesktopFrame(bool framed)
{
    if (m_desktopFrame == framed)
        return;
    m_desktopFrame = framed;
    // The frame is drawn in paintEvent, so each change has to ask for a repaint.
    update();
}

// Decides whether a source change is allowed and adjusts what belongs to this screen: the desktop
// frame, the booth and the panel. A refusal shows a toast and returns early, leaving the panel
// open; an accepted change folds it.
void KcScenarioSpeakerTeachWindow::slotSwitchVideoSource(QString videoSource, IKcUser* user)
{
    // While the booth runs every change is refused, the desktop included; slotEndVirsualizer
    // clears the flag and opens the way again.
    if (appFlag(KcAppProperty::VisualizerRunning)) {
        showToast(QObject::tr("ID_ENDTHECURRENTOPERATION"));
        return;
    }
    // Tested before the muted video, so the desktop can be chosen while the local video is muted.
    // Of the other sources only the canvas passes the mute test.
    if (videoSource == QLatin1String(SourceDesktop)) {
        setDesktopFrame(true);
    } else if (appFlag(LocalVideoMuteProperty) && videoSource != QLatin1String(SourceCanvas)) {
        showToast(QObject::tr("ID_TOAST_MUTEVIDEO"));
        return;
    } else if (videoSource == QLatin1String(KcVideoScenario::Booth)) {
        // The booth and the whiteboard exclude each other: with the whiteboard open the booth is
        // not started.
        if (appFlag(OnNetCanvasProperty)) {
            showToast(QObject::tr("ID_ENDTHECURRENTOPERATION"));
            return;
        }
        slotOnVisualizer(user);
        setDesktopFrame(true);
    } else if (user && m_classRoomManager && user == m_classRoomManager->getLocalUser()
               && videoSource != QLatin1String(SourceCanvas) && m_desktopFrame) {
        // Reached when the local user picks a source other than desktop, booth or canvas. The
        // canvas keeps a frame that is already there, and a change of another user's source does
        // not touch it.
        setDesktopFrame(false);
    }
    slotHideWindow();
}

void KcScenarioSpeakerTeachWindow::slotUserInfoViewChanged(QString sType, IKcUser* user)
{
    KcExtendScreenThumbnail* wall = m_wall.wall();
    if (!wall || !user)
        return;
    // Users are matched by uid and not by pointer, and the loop runs on after a match, so every
    // tile showing this user changes its view. Empty tiles are skipped.
    for (KcExtendScreenThumbnailWidget* tile : qAsConst(wall->tiles)) {
        IKcUser* shown = tile ? tile->getIKcUser() : nullptr;
        if (shown && shown->getUid() == user->getUid())
            tile->setViewMode(sType);
    }
}

void KcScenarioSpeakerTeachWindow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    if (!m_desktopFrame)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(FrameRed, FrameGreen, FrameBlue), FramePenWidth, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    // The rectangle runs along the window's edge and the pen is centred on it, so roughly half of
    // the pen width is cut off by the window.
    painter.drawRect(0, 0, static_cast<int>(m_screenWidth), static_cast<int>(m_screenHeight));
}

void KcScenarioSpeakerTeachWindow::showToast(const QString& text) const
{
    m_toaster.show(text);
}

// The widget is built on first use and kept for later calls until tearDownClass releases it, so
// the managers it holds are those set at that first call.
void KcScenarioSpeakerTeachWindow::slotUserAdjustWidgetShow()
{
    if (!m_adjust) {
        m_adjust = new KcAdjustWidget(nullptr, m_deviceManager, true, m_scale);
        m_adjust->setIsSpeakerFlag(true);
        m_adjust->setIKcClassRoomManager(m_classRoomManager);
        m_adjust->setIKcNetWorkManager(m_netWorkManager);
        m_adjust->setIKcConfigManager(m_configManager);
        m_adjust->initUi();
        m_adjust->setUserType(true);
        connect(m_adjust, &KcAdjustWidget::showToast, this, &KcScenarioSpeakerTeachWindow::slotShowCloseVideoToast);
    }
    if (m_panel) {
        // Opens on the free side: left of a panel in the right half of the screen, otherwise at
        // the fixed scaled x of AdjustLeftX.
        const int x = m_panel->x() >= m_screenWidth * 0.5 ? m_panel->x() - px(AdjustLeftOfPanel) : px(AdjustLeftX);
        m_adjust->move(x, m_panel->y() + px(AdjustBelowPanelTop));
    }
    m_adjust->show();
    slotHideWindow();
    m_adjust->activateWindow();
}

void KcScenarioSpeakerTeachWindow::slotShowCloseVideoToast()
{
    showToast(QObject::tr("ID_ENDTHECURRENTOPERATION"));
}

// Closing the overlay means leaving the program: the exit action is triggered before the event is
// handled as usual. Without that action only this window closes.
void KcScenarioSpeakerTeachWindow::closeEvent(QCloseEvent* event)
{
    if (m_actionManager) {
        if (IKcAction* exitAction = m_actionManager->getAction(QLatin1String(KcActionIds::SystemExit)))
            exitAction->triggerAction();
    }
    QWidget::closeEvent(event);
}

// --- Users, hand-ups and interactions ---

void KcScenarioSpeakerTeachWindow::refreshHandupCount()
{
    // Counted from the room's users, not from m_handups, so a caller has to change the user's hand
    // flag before calling this.
    const int count = KcHandupQueue::raisedCount(m_classRoomManager);
    if (m_panel)
        m_panel->setHandupNumbers(count);
    if (m_handupBar)
        m_handupBar->setHandupNumbers(count);
}

// Compares uids, so two objects for the same user count as one. It is false when the user is null
// or no partner is set.
bool KcScenarioSpeakerTeachWindow::inInteraction(IKcUser* user) const
{
    IKcUser* partner = m_interactive ? m_interactive->getIKcUser() : nullptr;
    return user && partner && partner->getUid() == user->getUid();
}

void KcScenarioSpeakerTeachWindow::slotOnUserJoined(IKcUser* user)
{
    if (!user)
        return;
    // A user with this role is muted and goes no further: neither the wall, the panel nor the list
    // gets to show them.
    if (user->getRole() == HiddenRole) {
        user->muteVideo(true);
        return;
    }
    if (KcExtendScreenThumbnail* wall = m_wall.wall())
        wall->addUser(user);
    if (m_panel) {
        m_panel->slotOnUserJoined(user);
        m_panel->updateListenerCount(QLatin1String(UserJoinEvent), user);
    }
    // A hidden list needs no update, as showUserList fills it anew from the room each time it
    // opens.
    if (m_userList && m_userList->isVisible())
        m_userList->addUser(user);
}

// Handles the leave message of one user: the hand goes down, a running interaction or booth of
// that user ends, and the panel is told. A uid that the room does not know is ignored.
void KcScenarioSpeakerTeachWindow::slotOnUserLeave(QJsonObject params)
{
    const int uid = params.value(QLatin1String("property")).toObject().value(QLatin1String("uid")).toInt();
    IKcUser* user = m_classRoomManager ? m_classRoomManager->getUser(static_cast<unsigned>(uid)) : nullptr;
    if (!user)
        return;
    user->setStatus(UserStatusLeft);
    // The flag is lowered before the recount; the other way round the leaving user would still be
    // counted.
    user->setHandup(false);
    refreshHandupCount();
    m_handups.remove(user);
    if (inInteraction(user))
        slotEndInteractive(user);
    // With nullptr the booth closes and only the local user's source is switched back; the user
    // who left is not asked to switch.
    if (appFlag(KcAppProperty::VisualizerRunning) && m_visualizer && m_visualizer->getUser() == user)
        slotEndVirsualizer(nullptr);
    if (m_panel)
        m_panel->updateListenerCount(QLatin1String(UserLeaveEvent), user);
}

// Called from slotRequestReturn when the status answer lists an active user as logged out. It
// follows slotOnUserLeave but does not touch the booth, and it ends an interaction only if its
// window is visible.
void KcScenarioSpeakerTeachWindow::slotOnUserOffline(IKcUser* user)
{
    if (!user)
        return;
    user->setStatus(UserStatusLeft);
    user->setHandup(false);
    refreshHandupCount();
    m_handups.remove(user);
    if (m_interactive && m_interactive->isVisible() && inInteraction(user))
        slotEndInteractive(user);
    if (m_panel)
        m_panel->updateListenerCount(QLatin1String(UserOfflineEvent), user);
}

// Keeps three records of a raised hand in step: the flag on the user, from which the count is
// taken, the m_handups queue, and the open user list. The list comes last because it is given the
// finished queue.
void KcScenarioSpeakerTeachWindow::slotOnUserHandup(QJsonObject params)
{
    const QJsonObject property = params.value(QLatin1String("property")).toObject();
    const bool raised = property.value(QLatin1String("isHandup")).toBool();
    const int uid = property.value(QLatin1String("uid")).toInt();
    IKcUser* user = m_classRoomManager ? m_classRoomManager->getUser(static_cast<unsigned>(uid)) : nullptr;
    if (!user)
        return;
    user->setHandup(raised);
    refreshHandupCount();
    if (raised)
        m_handups.raise(user);
    else
        m_handups.remove(user);
    if (m_userList && m_userList->isVisible())
        m_userList->onUserHandup(m_handups.users(), user, raised);
}

// Opens the user list in one of two modes. The widget is created when there is none, for
// slotCloseUserList drops it on closing, and it is set up completely on each call, so nothing from
// an earlier mode remains.
void KcScenarioSpeakerTeachWindow::showUserList(int mode)
{
    if (!m_userList) {
        m_userList = new KcUserListWidget(nullptr, m_scale);
        connect(m_userList, &KcUserListWidget::signalUserInteractive, this,
                &KcScenarioSpeakerTeachWindow::slotStartInteractive);
        connect(m_userList, &KcUserListWidget::signalUserChanged, this, &KcScenarioSpeakerTeachWindow::slotChangeUser);
        connect(m_userList, &KcUserListWidget::signalClose, this, &KcScenarioSpeakerTeachWindow::slotCloseUserList);
    }
    // By default only the uid in the record's e_code is left out. The way through QVariant and
    // text accepts both forms, so 1024 and "1024" give 1024; a missing value gives 0.
    QList<int> excluded{m_record.value(QLatin1String("e_code")).toVariant().toString().toInt()};
    if (mode == ListModeChooseTile) {
        // For choosing a tile the default is replaced: whoever already has a tile, or is in the
        // visible interaction, cannot be picked a second time.
        excluded = m_panel ? m_panel->getThumbnailUids() : QList<int>();
        if (m_interactive && m_interactive->isVisible() && m_interactive->getIKcUser())
            excluded.append(m_interactive->getIKcUser()->getUid());
    }
    m_userList->setExcludedUids(excluded);
    m_userList->setHandupUsers(m_handups.users());
    m_userList->setMode(mode);
    m_userList->setNetWorkManager(m_netWorkManager);
    m_userList->setActionManager(m_actionManager);
    QMap<int, IKcUser*> users;
    if (m_classRoomManager) {
        const auto all = m_classRoomManager->getUsers();
        for (auto it = all.constBegin(); it != all.constEnd(); ++it)
            users.insert(static_cast<int>(it.key()), it.value());
    }
    // Filled after the exclusions, the raised hands and the mode have been set for this opening.
    m_userList->setUsers(users, m_networkOnline);
    m_userList->move(static_cast<int>((m_screenWidth - m_userList->width()) * 0.5),
                     static_cast<int>((m_screenHeight - m_userList->height()) * 0.5));
    m_userList->show();
}

void KcScenarioSpeakerTeachWindow::slotShowUserLis(bool checked)
{
    Q_UNUSED(checked)
    showUserList(ListModeFull);
    slotHideWindow();
}

// First half of replacing a tile's user: it remembers whom to replace and opens the list.
// slotChangeUser does the exchange once a user is picked. While the booth runs, or for the partner
// of the current interaction, it is refused.
void KcScenarioSpeakerTeachWindow::slotSpeakerSwitchUser(IKcUser* user)
{
    if (appFlag(KcAppProperty::VisualizerRunning)) {
        showToast(QObject::tr("ID_ENDTHECURRENTOPERATION"));
        return;
    }
    if (inInteraction(user))
        return;
    m_replaceTarget = user;
    showUserList(ListModeChooseTile);
    slotHideWindow();
}

// Relies on m_replaceTarget from slotSpeakerSwitchUser. Panel and wall get the same pair, so both
// keep showing the same users.
void KcScenarioSpeakerTeachWindow::slotChangeUser(IKcUser* user)
{
    if (inInteraction(user))
        return;
    if (m_panel)
        m_panel->changeUser(m_replaceTarget, user);
    if (KcExtendScreenThumbnail* wall = m_wall.wall())
        wall->changeUser(m_replaceTarget, user);
}

void KcScenarioSpeakerTeachWindow::slotCloseUserList()
{
    if (!m_userList)
        return;
    // The request comes from the list's own signal, so the widget must outlive this call. The
    // pointer is cleared at once, and the next opening builds a new list.
    m_userList->deleteLater();
    m_userList = nullptr;
}

// The caller must make sure that both the room manager and the user exist, because they are used
// here without a check.
void KcScenarioSpeakerTeachWindow::reportInteraction(const char* actionType, IKcUser* user)
{
    const QJsonObject course = m_classRoomManager->getClassRoomInfo();
    m_reporter.report(QJsonObject{{KcCourseAction::KeyCourseId, course.value(QLatin1String("sc_id")).toVariant().toString()},
                                  {KcCourseAction::KeyActionType, QLatin1String(actionType)},
                                  {KcCourseAction::KeyCode, QString::number(user->getUid())}});
}

// Starts a one-to-one interaction with a user. Only one can exist at a time: asking again for the
// same user does nothing, and asking for another one shows a reminder.
void KcScenarioSpeakerTeachWindow::slotStartInteractive(IKcUser* user)
{
    if (m_interactive) {
        if (!inInteraction(user))
            showToast(QObject::tr("ID_INTERACTION_REMIND_TEXT"));
        return;
    }
    m_interactive = new KcInteractiveWidget(nullptr);
    // The interaction window reports source changes to the same slot as the panel, so the same
    // refusals hold for both.
    connect(m_interactive, &KcInteractiveWidget::signalSwitchVideoSource, this,
            &KcScenarioSpeakerTeachWindow::slotSwitchVideoSource);
    m_interactive->resize(px(InteractiveWidth), px(InteractiveHeight));
    m_interactive->initWidget();
    m_interactive->setIKcClassRoomManager(m_classRoomManager);
    connect(m_interactive, &KcInteractiveWidget::onCloseBtnClick, this, &KcScenarioSpeakerTeachWindow::slotEndInteractive);
    if (m_classRoomManager && user)
        reportInteraction(InteractionBegins, user);
    if (!user)
        return;
    if (KcExtendScreenThumbnail* wall = m_wall.wall())
        wall->startInteractive(user);
    m_interactive->setIKcUser(user);
    // A user with role 0 is left as is; others are marked as interacting and taken off the high
    // video stream.
    if (user->getRole() != 0) {
        user->setInteractive(true);
        user->setHighVideoStream(false);
    }
    // Beginning an interaction settles all raised hands: the users' flags here, then the panel's
    // marks and both counters, and finally the queue. Leaving one out would let an old hand come
    // back at the next count or list.
    if (m_classRoomManager) {
        const auto users = m_classRoomManager->getUsers();
        for (IKcUser* other : users) {
            if (other && other->isHandup())
                other->setHandup(false);
        }
    }
    m_interactive->move(static_cast<int>(m_screenWidth - px(InteractiveRightInset)), px(InteractiveTop));
    m_interactive->show();
    if (m_panel) {
        m_panel->setAllHandupVisible(false);
        m_panel->setHandupNumbers(0);
    }
    if (m_handupBar)
        m_handupBar->setHandupNumbers(0);
    m_handups.clear();
}

// Ends the interaction for the close button, a leaving user and the class end alike. The user has
// to be given, for the wall, the user's flag and the report need it even when the window is
// already gone.
void KcScenarioSpeakerTeachWindow::slotEndInteractive(IKcUser* user)
{
    if (!user)
        return;
    if (m_interactive) {
        // The partner is removed before the window goes, so the window no longer refers to the
        // user during its remaining time until deletion.
        m_interactive->setIKcUser(nullptr);
        disconnect(m_interactive, &KcInteractiveWidget::signalSwitchVideoSource, this,
                   &KcScenarioSpeakerTeachWindow::slotSwitchVideoSource);
        // The high stream is asked for again only if there is no wall.
        if (!m_wall.wall())
            user->setHighVideoStream(true);
        // Usually asked by the window's own close button: released after this event.
        m_interactive->hide();
        m_interactive->deleteLater();
        m_interactive = nullptr;
    }
    if (KcExtendScreenThumbnail* wall = m_wall.wall())
        wall->endInteractive(user);
    user->setInteractive(false);
    if (m_classRoomManager)
        reportInteraction(InteractionEnds, user);
}

// --- Class schedule and class end ---

void KcScenarioSpeakerTeachWindow::slotClassProgressChanged()
{
    m_schedule->slotClassProgressChanged();
}

void KcScenarioSpeakerTeachWindow::slotClassCountTimer()
{
    m_schedule->slotClassCountTimer();
}

void KcScenarioSpeakerTeachWindow::slotStartClassTimer()
{
    // Starts the schedule only; unlike showWindow it does not touch the countdown's visibility.
    m_schedule->start();
}

void KcScenarioSpeakerTeachWindow::slotSpeakerStartClass()
{
    // The schedule stays as it is: the teacher only turns the own video on.
    IKcUser* local = m_classRoomManager ? m_classRoomManager->getLocalUser() : nullptr;
    if (local)
        local->muteVideo(false);
}

// Makes a confirmation dialog without a parent, kept above other windows like the overlay. The
// caller stores the pointer, and tearDownClass or the destructor releases it. The height is given
// unscaled, as px is applied here.
KcBaseDialog* KcScenarioSpeakerTeachWindow::makeDialog(double height, const QString& title, const QString& text)
{
    auto* dialog = new KcBaseDialog(nullptr, m_scale);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    dialog->setFixedSize(px(DialogWidth), px(height));
    dialog->setContentInfo(QLatin1String(DialogIcon), title, text);
    return dialog;
}

void KcScenarioSpeakerTeachWindow::placeBesidePanel(QWidget* dialog)
{
    if (!m_panel)
        return;
    // The same side rule as for the adjust widget: left of a panel in the right half, otherwise at
    // DialogLeftX. Without a panel the dialog stays where it was.
    const int x = m_panel->x() >= m_screenWidth * 0.5 ? m_panel->x() - px(DialogLeftOfPanel) : px(DialogLeftX);
    dialog->move(x, m_panel->y() + px(DialogBelowPanelTop));
}

// Asks before leaving a class that goes on. The dialog is made once and shown again later, so its
// OK signal is connected only once.
void KcScenarioSpeakerTeachWindow::slotUserExit(bool checked)
{
    Q_UNUSED(checked)
    if (!m_exitDialog) {
        m_exitDialog = makeDialog(ExitDialogHeight, QObject::tr("ID_THUMBNAIL_EXITCLASS"),
                                  QStringLiteral("%1\n%2").arg(QObject::tr("ID_EXIT_SURE"), QObject::tr("ID_EXIT_REMIND")));
        m_exitDialog->setObjectName(QStringLiteral("speakerExitDialog"));
        connect(m_exitDialog, &KcBaseDialog::signalOKBtnClicked, this, &KcScenarioSpeakerTeachWindow::slotDoExit);
    }
    placeBesidePanel(m_exitDialog);
    m_exitDialog->show();
    slotHideWindow();
}

void KcScenarioSpeakerTeachWindow::slotDoExit()
{
    // Leaves for this screen alone; the class over event is sent by endClass, not on this path.
    exitClass();
}

void KcScenarioSpeakerTeachWindow::slotClassoverClicked(bool checked)
{
    Q_UNUSED(checked)
    if (!m_classOverDialog) {
        m_classOverDialog = makeDialog(ClassOverDialogHeight, QObject::tr("ID_THUMBNAIL_CLASSOVER"),
                                       QObject::tr("ID_PROMPT_QUIT"));
        m_classOverDialog->setObjectName(QStringLiteral("speakerClassOverDialog"));
        connect(m_classOverDialog, &KcBaseDialog::signalOKBtnClicked, this, &KcScenarioSpeakerTeachWindow::slotClassOver);
    }
    placeBesidePanel(m_classOverDialog);
    m_classOverDialog->show();
    slotHideWindow();
}

void KcScenarioSpeakerTeachWindow::slotClassOver()
{
    // The leave clears "courseid": the group to remove is the one of the class just ended.
    const QString courseId = QCoreApplication::instance()->property(KcAppProperty::CourseId).toString();
    // Tested here as well as in endClass, so a second confirmation during the leave does not ask
    // for the group removal again.
    if (m_leaving)
        return;
    endClass();
    m_reporter.removeImGroup(courseId);
}

// Takes the answer about the users' states and brings the local users in line with it. It listens
// for one answer only: the connection is cut before the mark is checked, whichever request the
// answer belongs to.
void KcScenarioSpeakerTeachWindow::slotRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    IKcHttpRequester* http = m_reporter.requester();
    if (QObject* object = http ? http->getObject() : nullptr) {
        disconnect(object, SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)), this,
                   SLOT(slotRequestReturn(QString,QJsonObject,QString)));
    }
    if (mark != QLatin1String(UserStatusMark) || !m_classRoomManager)
        return;
    const QJsonArray states = jsonObj.value(QLatin1String("data")).toArray();
    for (const QJsonValue& state : states) {
        const QJsonObject entry = state.toObject();
        const int uid = entry.value(QLatin1String("uid")).toVariant().toString().toInt();
        const QString status = entry.value(QLatin1String("status")).toVariant().toString();
        IKcUser* user = m_classRoomManager->getUser(static_cast<unsigned>(uid));
        if (!user)
            continue;
        // Only a contradiction leads to action: logged out while active here counts as offline,
        // logged in while offline here counts as joined. An entry that agrees with the local state
        // is passed over.
        if (status == QLatin1String(StatusLogout) && user->getStatus() == UserStatusActive)
            slotOnUserOffline(user);
        else if (status == QLatin1String(StatusLogin) && user->getStatus() == UserStatusOffline)
            slotOnUserJoined(user);
    }
}

// --- Canvas program and booth ---

void KcScenarioSpeakerTeachWindow::sendOpenByTeacher() const
{
    m_canvasLink->sendJson(KcCanvasIpc::OpenNetCanvasByTeacher, {{KcCanvasIpc::UidKey, KcSpeakerCanvasLink::uid()}});
}

void KcScenarioSpeakerTeachWindow::sendClassroomEvent(const QString& eventId, const QJsonObject& property) const
{
    // Without a room manager the event is dropped silently.
    if (!m_classRoomManager)
        return;
    m_classRoomManager->sendMessage(QJsonObject{{"eventid", eventId},
                                                {"from", KcAppIds::PlexRoom},
                                                {"platform", Platform},
                                                {"property", property}});
}

// Opens the whiteboard in one of two ways. A running program gets the open message at once.
// Otherwise it is started, and sltRecvMsg sends that message when the program reports that it is
// up.
void KcScenarioSpeakerTeachWindow::slotOpenNetCanvas()
{
    QCoreApplication::instance()->setProperty(OnNetCanvasProperty, true);
    if (m_eventCenter)
        m_eventCenter->setNetCanvasOpen(true);
    if (KcSpeakerCanvasLink::isProgramRunning()) {
        sendOpenByTeacher();
        return;
    }
    if (KcSpeakerCanvasLink::startProgram(KcCanvasIpc::SpeakerOpenNetCanvas)) {
        // Remembered until the program confirms the opening, since a freshly started one needs the
        // whole history.
        m_startedCanvasProgram = true;
        return;
    }
    // Nothing will answer: the whiteboard counts as closed again, so the booth stays available.
    qWarning() << "speaker screen: the whiteboard is not opened";
    // Takes back everything set at the top of this method; a flag left on would keep
    // slotSwitchVideoSource refusing the booth.
    QCoreApplication::instance()->setProperty(OnNetCanvasProperty, false);
    if (m_eventCenter)
        m_eventCenter->setNetCanvasOpen(false);
    if (m_panel)
        m_panel->resetCanvasButton();
}

// Handles what the whiteboard program sends. For a fresh start the order is
// SpeakerOpenNetCanvasSuccess, answered with the open message, then OpenNetCanvasByTeacherSuccess,
// answered with a history request. Events for the listeners are passed on to the room, and a
// message of another kind is ignored.
void KcScenarioSpeakerTeachWindow::sltRecvMsg(QString str)
{
    const KcCanvasIpcMessage message(str);
    if (message.is(KcCanvasIpc::SpeakerOpenNetCanvasSuccess)) {
        QCoreApplication::instance()->setProperty(OnNetCanvasProperty, true);
        sendOpenByTeacher();
    } else if (message.is(KcCanvasIpc::CloseNetCanvasFromExe)) {
        // The program was closed from its own side, so the property, the event centre and the
        // panel button are all set back here.
        QCoreApplication::instance()->setProperty(OnNetCanvasProperty, false);
        if (m_eventCenter)
            m_eventCenter->setNetCanvasOpen(false);
        if (m_panel)
            m_panel->resetCanvasButton();
        QGuiApplication::restoreOverrideCursor();
    } else if (message.is(KcCanvasIpc::OpenNetCanvasByTeacherSuccess)) {
        // A program this screen started holds nothing: the strokes an earlier one took out of the
        // stroke segment are in the room only.
        if (m_eventCenter && m_startedCanvasProgram)
            m_eventCenter->requestWholeHistory();
        else if (m_eventCenter)
            m_eventCenter->requestHistoryData();
        // Cleared after use, so opening the same running program again asks for requestHistoryData
        // and not for the whole history.
        m_startedCanvasProgram = false;
    } else if (message.is(KcCanvasIpc::CanvasWidthAndHeight)) {
        QCoreApplication::instance()->setProperty("canvasWidth", message.intMember(KcCanvasIpc::CanvasWidthKey));
        QCoreApplication::instance()->setProperty("canvasHeight", message.intMember(KcCanvasIpc::CanvasHeightKey));
    } else if (message.is(KcCanvasIpc::StartListenerWhiteboard)) {
        sendClassroomEvent(message.id(), QJsonObject{{"initOpen", message.boolMember(KcCanvasIpc::InitOpenKey)},
                                                     {"slideID", message.textMember("slideID")},
                                                     {"proportion", message.textMember(KcCanvasIpc::ProportionKey)}});
    } else if (message.is(KcCanvasIpc::StopListenerWhiteboard) || message.is(KcCanvasIpc::ClearWhiteboard)) {
        // Both messages go to the room under their own id and carry no data.
        sendClassroomEvent(message.id(), QJsonObject());
    }
}

// Opens the booth for a user. The widget is kept between uses, so only the user and the connection
// are renewed. The flag set first blocks source changes and tile replacement until
// slotEndVirsualizer.
void KcScenarioSpeakerTeachWindow::slotOnVisualizer(IKcUser* user)
{
    QCoreApplication::instance()->setProperty(KcAppProperty::VisualizerRunning, true);
    if (!m_visualizer) {
        m_visualizer = new KcVisualizerWidget(nullptr);
        m_visualizer->setIpc(m_canvasLink->ipc());
        m_visualizer->initUi();
    }
    // slotEndVirsualizer cuts this connection; Qt::UniqueConnection covers an opening that was not
    // ended in between, so one click does not end the booth twice.
    connect(m_visualizer, &KcVisualizerWidget::onCloseBtnClick, this, &KcScenarioSpeakerTeachWindow::slotEndVirsualizer,
            Qt::UniqueConnection);
    m_visualizer->setUser(user);
    m_visualizer->openBooth();
}

// Closes the booth and gives the sources back. A null user restores only the local user, the local
// user is restored once by the second branch, and for another user both are switched back.
void KcScenarioSpeakerTeachWindow::slotEndVirsualizer(IKcUser* user)
{
    QCoreApplication::instance()->setProperty(KcAppProperty::VisualizerRunning, false);
    IKcUser* local = m_classRoomManager ? m_classRoomManager->getLocalUser() : nullptr;
    // The frame stays if the local user goes back to sharing the desktop, which is what it marks.
    if (local && local->getPreviousVideoSource() != QLatin1String(SourceDesktop) && m_desktopFrame)
        setDesktopFrame(false);
    if (local && user != local)
        local->switchVideoSource(local->getPreviousVideoSource(), false);
    if (user)
        user->switchVideoSource(user->getPreviousVideoSource(), false);
    if (m_visualizer) {
        m_visualizer->setUser(nullptr);
        m_visualizer->closeBooth();
        disconnect(m_visualizer, &KcVisualizerWidget::onCloseBtnClick, this,
                   &KcScenarioSpeakerTeachWindow::slotEndVirsualizer);
    }
    QGuiApplication::restoreOverrideCursor();
}

// --- Class end ---

void KcScenarioSpeakerTeachWindow::closeCanvasProgram(const char* closeText)
{
    // The message makes sense only for a running program, but the property is cleared either way.
    // The text lets the program tell a normal close from a kick-off.
    if (KcSpeakerCanvasLink::isProgramRunning())
        m_canvasLink->send(QLatin1String(closeText));
    QCoreApplication::instance()->setProperty(OnNetCanvasProperty, false);
}

// Ends the class for everyone. The class over event has to go out before tearDownClass, because
// that leaves the room through which it is sent.
void KcScenarioSpeakerTeachWindow::endClass()
{
    if (m_leaving)
        return;
    closeCanvasProgram(KcCanvasIpc::CloseNetCanvasTeacher);
    sendClassroomEvent(QLatin1String(ClassOverEvent),
                       QJsonObject{{"uid", QCoreApplication::instance()->property("uid").toString().toInt()}});
    if (m_eventCenter)
        m_eventCenter->setNetCanvasOpen(false);
    tearDownClass(false, false);
}

// Leaves while the class goes on: the same steps as endClass, but the room gets no class over
// event and the leave action is told that the class is not over.
void KcScenarioSpeakerTeachWindow::exitClass()
{
    if (m_leaving)
        return;
    closeCanvasProgram(KcCanvasIpc::CloseNetCanvasTeacher);
    if (m_eventCenter)
        m_eventCenter->setNetCanvasOpen(false);
    tearDownClass(false, true);
}

void KcScenarioSpeakerTeachWindow::slotLoginStateChanged(LoginState state)
{
    // Signed in elsewhere: this classroom is kicked off and leaves, the class going on.
    if (state != LoginStateSignedInElsewhere || m_leaving)
        return;
    // Closes with the kick-off text, and the leave below carries kickoff as true.
    closeCanvasProgram(KcCanvasIpc::CloseNetCanvasTeacherKickOff);
    tearDownClass(true, true);
}

// Common end of all ways out. It closes what belongs to the class, leaves the whiteboard room and
// hands over to the leave action. The order matters: the booth and the interaction need their
// users, so they end before the room is left.
void KcScenarioSpeakerTeachWindow::tearDownClass(bool kickoff, bool classGoesOn)
{
    if (appFlag(KcAppProperty::VisualizerRunning)) {
        slotEndVirsualizer(nullptr);
        QCoreApplication::instance()->setProperty(KcAppProperty::VisualizerRunning, false);
    }
    // Stays set until the next setClassData or showWindow, and must be set before processEvents
    // below.
    m_leaving = true;
    m_schedule->stop();
    m_panelPinned = false;
    m_handups.clear();
    if (m_countDown)
        m_countDown->setData(QString());
    if (m_handupBar)
        m_handupBar->onClassOver();
    if (m_panel)
        m_panel->onClassOver();
    if (KcExtendScreenThumbnail* wall = m_wall.wall())
        wall->clearUsers();
    // Hides at once but deletes later, since the call may come from the OK button of one of these
    // dialogs. Setting the pointer to null makes the next use build a new widget and keeps the
    // destructor from deleting it again.
    const auto release = [](auto*& widget) {
        if (!widget)
            return;
        widget->hide();
        widget->deleteLater();
        widget = nullptr;
    };
    release(m_adjust);
    release(m_classOverDialog);
    release(m_exitDialog);
    release(m_userList);
    // Not handed to release, because ending it also resets the user and the wall and reports the
    // end.
    if (m_interactive && m_interactive->getIKcUser())
        slotEndInteractive(m_interactive->getIKcUser());
    // Waiting events run here and may call into this window again; with m_leaving set, endClass,
    // exitClass and slotLoginStateChanged return at once.
    QCoreApplication::processEvents();
    leaveWhiteboardRoom();
    // The course is read before the leave, which forgets it.
    const QJsonObject course = m_classRoomManager ? m_classRoomManager->getClassRoomInfo() : QJsonObject();
    IKcAction* leave = m_actionManager ? m_actionManager->getAction(QLatin1String(KcActionIds::LeaveClassRoom))
                                       : nullptr;
    if (!leave) {
        qWarning() << "speaker scenario: no action" << KcActionIds::LeaveClassRoom << "; the screen stays";
        // Nothing was left, so the ways out are opened again for another try.
        m_leaving = false;
        return;
    }
    // From endClass kickoff is false and isSpeakerClassOver true, from exitClass both are false,
    // and after a sign-in elsewhere kickoff is true and isSpeakerClassOver false.
    leave->triggerAction(QJsonObject{{"kickoff", kickoff},
                                     {"isSpeakerClassOver", !classGoesOn},
                                     {"sc_id", course.value(QLatin1String("sc_id")).toVariant().toString()}});
}
