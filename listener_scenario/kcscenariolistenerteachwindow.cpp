/*
 * Shows the listener's side of a lesson and turns classroom signals into changes of video, tool
 * bar, notices and user state. After the setters, initWindow() builds the permanent widgets;
 * applyClassRecord() then picks course page or class view, and showWindow() applies that choice.
 * During the lesson several slots compare a message's uid with ownUid() to tell this classroom
 * from others, and arrangeVideos() places the speaker and the interacting classroom on the two
 * videos. Class over, user exit and a sign-in elsewhere end in leaveClassroom(), which resets the
 * lesson's state before triggering the leave action.
 */
#include "kcscenariolistenerteachwindow.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcclassroommanager.h"
#include "ikceventcenter.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"
#include "kcactionids.h"
#include "kcadjustwidget.h"
#include "kcbasedialog.h"
#include "kcbasevideowidget.h"
#include "kccourseinfowidget.h"
#include "kcipc.h"
#include "kclistenerteachconstants.h"
#include "kclistenertoolbarwidget.h"
#include "kclistenerwidget.h"
#include "kcsignalwidget.h"
#include "kctoastwidget.h"
#include "kctooltiphelp.h"
#include "kcwidgetscale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QScreen>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {
using namespace KcListenerTeach;
using KcWidgetScale::px;

QVariant appProperty(const char* name)
{
    return QCoreApplication::instance()->property(name);
}

void setAppProperty(const char* name, const QVariant& value)
{
    QCoreApplication::instance()->setProperty(name, value);
}

// A text-or-number member read as text, then as an integer (0 when missing or not a number).
int intOfText(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toVariant().toString().toInt();
}

QJsonObject propertyOf(const QJsonObject& message)
{
    return message.value(QLatin1String("property")).toObject();
}

bool flagOf(const QJsonObject& property, const char* key)
{
    // Only a JSON true counts; a missing member, the number 1 or the text "true" reads as false.
    return property.value(QLatin1String(key)).toBool();
}
} // namespace

KcScenarioListenerTeachWindow::KcScenarioListenerTeachWindow(QWidget* parent)
    : QWidget(parent)
{
    m_scale = KcWidgetScale::appScaleFactor();
    // Without a screen 1920 by 1080 is assumed. One pixel is taken off each side length, so that
    // size gives a window of 1919 by 1079, and the later placements count from these values.
    const QRect screen = QGuiApplication::screens().value(0) ? QGuiApplication::screens().at(0)->geometry() : QRect(0, 0, 1920, 1080);
    m_windowWidth = screen.width() - 1;
    m_windowHeight = screen.height() - 1;
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("ID_WINDOW_TITLE"));
    setFixedSize(m_windowWidth, m_windowHeight);
    m_classTimer.setInterval(ClassTimerMs);
    // Queued connections made by signature look their argument types up by name, so both types are
    // registered under the names used in the signals.
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
    qRegisterMetaType<IKcUser*>("IKcUser*");
}

KcScenarioListenerTeachWindow::~KcScenarioListenerTeachWindow() = default;

void KcScenarioListenerTeachWindow::setEventCenter(IKcEventCenter* center)
{
    m_eventCenter = center;
    if (m_canvasLink)
        m_canvasLink->setEventCenter(m_eventCenter);
    if (!m_eventCenter)
        return;
    // The network manager has to be set earlier; otherwise the event centre gets no monitor and
    // only a warning is logged.
    IKcNetWorkStateMonitor* monitor = m_netWorkManager ? m_netWorkManager->getNetWorkStateMonitor() : nullptr;
    if (!monitor) {
        qWarning() << "listener window: no network-state monitor to give the event centre";
        return;
    }
    m_eventCenter->setNetWorkStateMonitor(monitor);
}

void KcScenarioListenerTeachWindow::initWindow()
{
    // The tool bar is the last part created, so its presence marks the window as built and a
    // repeated call does nothing.
    if (m_toolBar)
        return;
    m_canvasLink = new KcListenerCanvasLink(this);
    m_canvasLink->setEventCenter(m_eventCenter);
    // Queued, so a text is handled from the event loop and not inside the KcIPC object's emission.
    connect(m_canvasLink->ipc(), &KcIPC::sigRecvInfo, this, &KcScenarioListenerTeachWindow::sltRecvMsg,
            Qt::QueuedConnection);
    connect(m_canvasLink, &KcListenerCanvasLink::canvasPressed, this, &KcScenarioListenerTeachWindow::mousePressCanvas);

    m_mainVideo = new KcBaseVideoWidget(this);
    m_mainVideo->setFixedSize(m_windowWidth, m_windowHeight);
    m_mainVideo->move(0, 0);
    m_mainVideo->initWidget();
    m_mainVideo->setVideoStreamType(false, false);

    m_coursePage = new KcCourseInfoWidget(m_scale, this);
    m_coursePage->setFixedSize(m_windowWidth, m_windowHeight);
    m_coursePage->hide();
    connect(m_coursePage, &KcCourseInfoWidget::signalCoursePageClicked, this,
            &KcScenarioListenerTeachWindow::slotRenewToolBarStatus);

    // Built after the main video and the course page, because later children lie on top of earlier
    // ones. Only the bars are in the window's layout; the other parts are moved by hand.
    m_infoBars.build(this, m_scale);

    m_smallVideo = new KcListenerWidget(this);
    m_smallVideo->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_smallVideo->setFixedSize(px(SmallVideoWidth, m_scale), px(SmallVideoHeight, m_scale));
    m_smallVideo->initWidget();
    m_smallVideo->setMoveArea(m_windowWidth, m_windowHeight);
    m_smallVideo->setAudioBtnVisible(false);
    m_smallVideo->hide();
    placeSmallVideo();

    m_toolBar = new KcListenerToolBarWidget(this);
    setDisplayMode(KcListenerToolBarWidget::ClassView);
    m_toolBar->setMoveArea(m_windowWidth, m_windowHeight);
    placeToolBar();
    connect(m_toolBar, &KcListenerToolBarWidget::signalToolBarHide, this, &KcScenarioListenerTeachWindow::slotToolBarHide);
    connect(m_toolBar, &KcListenerToolBarWidget::signalSignalBtnClicked, this,
            &KcScenarioListenerTeachWindow::slotSignalBtnClicked);
    connect(m_toolBar, &KcListenerToolBarWidget::signalUserExit, this, &KcScenarioListenerTeachWindow::slotUserExit);
    connect(m_toolBar, &KcListenerToolBarWidget::signalUserHandUp, this, &KcScenarioListenerTeachWindow::slotUserHandUp);
    connect(m_toolBar, &KcListenerToolBarWidget::signalAdjustBtnClicked, this,
            &KcScenarioListenerTeachWindow::slotAdjustClicked);
}

void KcScenarioListenerTeachWindow::setDisplayMode(int mode)
{
    m_displayMode = mode;
    if (m_toolBar)
        m_toolBar->setDisplayMode(static_cast<KcListenerToolBarWidget::DisplayMode>(mode));
}

void KcScenarioListenerTeachWindow::placeToolBar()
{
    // Measured from the lower edge with the bar's present height: at scale 1, a window height of
    // 1079 and a bar of 60 give y = 1079 - 60 - 12 = 1007. A changed height needs a new call.
    if (m_toolBar)
        m_toolBar->move(px(ToolBarLeft, m_scale), m_windowHeight - m_toolBar->height() - px(ToolBarBottomGap, m_scale));
}

void KcScenarioListenerTeachWindow::placeSmallVideo()
{
    // The gaps run from the window's right and lower edges to the video's top left corner. At
    // scale 1 a 1919 by 1079 window puts it at 1259, 699, and its 640 by 360 size leaves 20 free
    // to the right and below.
    if (m_smallVideo)
        m_smallVideo->move(m_windowWidth - px(SmallVideoRightGap, m_scale),
                           m_windowHeight - px(SmallVideoBottomGap, m_scale));
}

// Only decides the view and the tool bar mode; the parts on screen change in showWindow(). A
// course status of 2 or 5 forces the class view whatever the member status says. A missing member
// status reads as 0 and so selects the course page.
void KcScenarioListenerTeachWindow::applyClassRecord(QJsonObject record)
{
    m_classRecord = record;
    if (m_eventCenter)
        m_eventCenter->enterCourseRoom();
    const int status = intOfText(record, "sc_status");
    if (status == 2 || status == 5) {
        m_classViewOn = true;
        setDisplayMode(KcListenerToolBarWidget::ClassView);
        return;
    }
    // Any other member status leaves the view and the mode as they were.
    switch (intOfText(record, "sm_member_status")) {
    case 0:
        m_classViewOn = false;
        setDisplayMode(KcListenerToolBarWidget::CoursePage);
        break;
    case 1:
        m_classViewOn = true;
        setDisplayMode(KcListenerToolBarWidget::ClassView);
        break;
    default:
        break;
    }
}

void KcScenarioListenerTeachWindow::showClassParts(bool classView)
{
    if (m_mainVideo)
        m_mainVideo->setVisible(classView);
    m_infoBars.setVisible(classView);
    if (m_coursePage)
        m_coursePage->setVisible(!classView);
}

void KcScenarioListenerTeachWindow::showWindow()
{
    QGuiApplication::restoreOverrideCursor();
    if (m_toolBar) {
        m_toolBar->resetInitStatus(m_classViewOn);
        m_toolBar->setToolBarVisible(true);
        placeToolBar();
    }
    show();
    showNotice(tr("ID_AUDIO_CLOSE"), true);
    showClassParts(m_classViewOn);
    // Unique, so showing the window twice without hiding it does not run the slot twice per tick;
    // hideWindow() removes the link again.
    connect(&m_classTimer, &QTimer::timeout, this, &KcScenarioListenerTeachWindow::slotClassProgressChanged,
            Qt::UniqueConnection);
}

void KcScenarioListenerTeachWindow::hideWindow()
{
    // Lets the last events of the lesson reach the window before it goes.
    QEventLoop settle;
    // The local loop runs for 100 ms and delivers signals meanwhile, so slots of this window, even
    // those that call leaveClassroom(), can run before the lines below it.
    QTimer::singleShot(HideSettleMs, &settle, &QEventLoop::quit);
    settle.exec();
    hide();
    m_classTimer.stop();
    disconnect(&m_classTimer, &QTimer::timeout, this, &KcScenarioListenerTeachWindow::slotClassProgressChanged);
}

void KcScenarioListenerTeachWindow::showClassView()
{
    m_classViewOn = true;
    setDisplayMode(KcListenerToolBarWidget::ClassView);
    showClassParts(true);
    if (m_toolBar)
        m_toolBar->activateWindow();
}

void KcScenarioListenerTeachWindow::fillSpeakerInfo(IKcUser* speaker)
{
    m_infoBars.fillSpeakerInfo(speaker);
}

void KcScenarioListenerTeachWindow::updateAudioButton(bool muted)
{
    m_infoBars.updateAudioButton(muted);
}

void KcScenarioListenerTeachWindow::showNotice(const QString& text, bool asToolTip)
{
    const int y = int(m_windowHeight * 0.5);
    // Centres the text by taking half of the padding plus text width from the middle. With a
    // window width of 1919, scale 1 and a text 200 wide, x = 959 - (10 + 200) / 2 = 854.
    const int x = int(rect().center().x() - (NoticePadding * m_scale + fontMetrics().horizontalAdvance(text)) * 0.5);
    if (asToolTip) {
        // The tool tip is one shared object, so it is attached to this window each time; a toast
        // is created anew for each notice.
        KcToolTipHelp* tip = KcToolTipHelp::Instance();
        tip->setParent(this);
        const QPoint point(x, y);
        tip->SetMesseage(text, &point, true);
        return;
    }
    auto* toast = new KcToastWidget(this);
    toast->showDialog(text, x, y);
}

// Tool bar and presses.

void KcScenarioListenerTeachWindow::slotRenewToolBarStatus()
{
    m_toolBarShown = !m_toolBarShown;
    if (m_toolBar)
        m_toolBar->setToolBarVisible(m_toolBarShown);
}

void KcScenarioListenerTeachWindow::slotToolBarHide()
{
    m_toolBarShown = false;
}

bool KcScenarioListenerTeachWindow::popupBlocksPresses() const
{
    // The adjust panel does not count here, because a press outside it has to get through to close
    // it.
    return (m_exitDialog && m_exitDialog->isVisible()) || (m_signalPanel && m_signalPanel->isVisible());
}

void KcScenarioListenerTeachWindow::mousePressEvent(QMouseEvent* event)
{
    if (popupBlocksPresses()) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_toolBarShown = !m_toolBarShown;
        // A press on the bar itself only flips the flag; the next press elsewhere applies it.
        if (m_toolBar && (!m_toolBar->isVisible() || !m_toolBar->geometry().contains(event->pos())))
            m_toolBar->setToolBarVisible(m_toolBarShown);
        if (m_adjustPanel && m_adjustPanel->isVisible() && !m_adjustPanel->geometry().contains(event->pos()))
            m_adjustPanel->hide();
    }
    QWidget::mousePressEvent(event);
}

void KcScenarioListenerTeachWindow::mousePressCanvas()
{
    // Presses on the canvas arrive as texts from the other program and not as mouse events of this
    // window, so the panel is closed here as well.
    if (m_adjustPanel && m_adjustPanel->isVisible())
        m_adjustPanel->hide();
}

void KcScenarioListenerTeachWindow::closeEvent(QCloseEvent* event)
{
    // The close request is always refused; unless a pop-up is open, the exit action takes over
    // instead. Here the adjust panel counts as a pop-up too.
    event->ignore();
    const bool popupOpen = (m_exitDialog && m_exitDialog->isVisible()) || (m_signalPanel && m_signalPanel->isVisible())
                           || (m_adjustPanel && m_adjustPanel->isVisible());
    if (popupOpen || !m_actionManager)
        return;
    if (IKcAction* exit = m_actionManager->getAction(QLatin1String(KcActionIds::SystemExit)))
        exit->triggerAction();
}

// Pop-ups.

void KcScenarioListenerTeachWindow::slotSignalBtnClicked()
{
    m_toolBarShown = false;
    if (!m_signalPanel) {
        // Created on first use and kept until leaveClassroom(), so the class view state passed
        // here is that of the first click.
        m_signalPanel = new KcSignalWidget(this, m_scale, !m_classViewOn);
        QObject* classroom = m_classRoomManager ? m_classRoomManager->getObject() : nullptr;
        if (classroom)
            connect(classroom, SIGNAL(signalSignalInfo(const QJsonObject&)), m_signalPanel.data(),
                    SLOT(slotSignalInfo(const QJsonObject&)));
        m_signalPanel->setFixedSize(px(SignalPanelWidth, m_scale), px(SignalPanelHeight, m_scale));
    }
    m_signalPanel->show();
}

void KcScenarioListenerTeachWindow::slotAdjustClicked()
{
    m_toolBarShown = false;
    // A visible signal panel would make mousePressEvent() refuse presses, and then no press
    // outside could close the adjust panel.
    if (m_signalPanel && m_signalPanel->isVisible())
        m_signalPanel->hide();
    if (!m_adjustPanel) {
        m_adjustPanel = new KcAdjustWidget(this, m_deviceManager, !m_classViewOn, m_scale);
        m_adjustPanel->setIKcClassRoomManager(m_classRoomManager);
        m_adjustPanel->setIKcNetWorkManager(m_netWorkManager);
        m_adjustPanel->setIKcConfigManager(m_configManager);
        m_adjustPanel->setIsSpeakerFlag(false);
        m_adjustPanel->initUi();
        m_adjustPanel->setUserType(true);
    }
    m_adjustPanel->show();
}

void KcScenarioListenerTeachWindow::slotUserExit()
{
    m_toolBarShown = false;
    if (!m_exitDialog) {
        m_exitDialog = new KcBaseDialog(this, m_scale);
        m_exitDialog->setFixedSize(px(ExitDialogWidth, m_scale), px(ExitDialogHeight, m_scale));
        m_exitDialog->setContentInfo(QLatin1String(QuestionImage), tr("ID_THUMBNAIL_EXITCLASS"),
                                     QStringLiteral("%1\n%2").arg(tr("ID_EXIT_SURE"), tr("ID_EXIT_REMIND")));
        connect(m_exitDialog.data(), &KcBaseDialog::signalOKBtnClicked, this,
                &KcScenarioListenerTeachWindow::slotDoUserExit);
    }
    m_exitDialog->move(int(m_windowWidth * 0.5 - m_exitDialog->width() / 2),
                       int(m_windowHeight * 0.5 - m_exitDialog->height() / 2));
    m_exitDialog->show();
}

void KcScenarioListenerTeachWindow::slotSwapVideoWindow(IKcUser* user)
{
    if (user && m_mainVideo)
        m_mainVideo->setIKcUser(user);
}

void KcScenarioListenerTeachWindow::slotClassProgressChanged()
{
}

void KcScenarioListenerTeachWindow::slotStartClassTimer()
{
    m_classTimer.start();
}

// Classroom events.

int KcScenarioListenerTeachWindow::ownUid() const
{
    return intOfText(m_classRecord, "uid");
}

// The speaker's uid is read from the room info at each call and is 0 when there is no classroom
// manager or no usable e_code.
int KcScenarioListenerTeachWindow::speakerUid() const
{
    return m_classRoomManager ? intOfText(m_classRoomManager->getClassRoomInfo(), "e_code") : 0;
}

// Handles the start and the end of an interaction, for this classroom or for another one. Messages
// for a uid the classroom does not know are dropped before any state changes.
void KcScenarioListenerTeachWindow::slotOnRecevieInteractiveMsg(QJsonObject data)
{
    if (!m_classRoomManager)
        return;
    const QJsonObject p = propertyOf(data);
    const int target = p.value(QLatin1String("uid")).toInt();
    const bool isStart = flagOf(p, "isStart");
    const bool isBroadcaster = flagOf(p, "isBroadcaster");
    const bool isMuteAudio = flagOf(p, "isMuteAudio");
    const bool isMuteVideo = flagOf(p, "isMuteVideo");
    IKcUser* user = m_classRoomManager->getUser(static_cast<unsigned>(target));
    if (!user)
        return;
    const bool visualizerRunning = appProperty(PropVisualizerRunning).toBool();

    if (target == ownUid()) {
        // Role 0 is the broadcaster and 1 the audience; the same numbers tell speaker from
        // listener in slotOnUserJoin().
        user->switchRole(isBroadcaster ? 0 : 1);
        user->muteAudio(isMuteAudio);
        user->muteVideo(isMuteVideo);
        if (isStart) {
            // The member and the application property change together, here and at the end of the
            // interaction; leaveClassroom() clears both as well.
            m_interacting = true;
            setAppProperty(PropInteracting, true);
            if (m_toolBar)
                m_toolBar->setHandupNormal();
            setDisplayMode(KcListenerToolBarWidget::InInteraction);
            // The property is compared as text, so a boolean true and the text "true" both choose
            // the HD profile 60, anything else 50. While the visualizer runs the profile stays
            // untouched.
            if (!visualizerRunning)
                m_classRoomManager->setVideoProfile(appProperty(PropHD).toString() == QLatin1String("true")
                                                            ? ProfileHD
                                                            : ProfileInteraction);
        } else {
            m_interacting = false;
            setAppProperty(PropInteracting, false);
            setDisplayMode(KcListenerToolBarWidget::InteractionEnded);
            IKcUser* local = m_classRoomManager->getLocalUser();
            // The profile drops back to 33 (640x360) unless the booth is the current source or the
            // visualizer runs.
            const bool booth = local && local->getCurrentVideoSource() == QLatin1String(BoothSource);
            if (!booth && !visualizerRunning)
                m_classRoomManager->setVideoProfile(ProfileListening);
        }
        updateAudioButton(isMuteAudio);
        showNotice(isStart ? tr("ID_INTERACTION_REMIND") : tr("ID_INTERACTION_REMIND_EDN"), true);
        return;
    }

    // Another listener classroom: its video is received only while it is in the interaction.
    if (isStart) {
        user->muteVideo(false);
        // Has to precede arrangeVideos(false), which reads this uid to find the user for the main
        // video.
        m_classRoomManager->setInteractiveUid(target);
        // arrangeVideos(false) swaps only when the small video is visible, so it is shown first;
        // the user set here is then replaced by the speaker.
        if (m_smallVideo) {
            m_smallVideo->setIKcUser(user);
            m_smallVideo->show();
        }
        arrangeVideos(false);
        if (m_toolBar)
            m_toolBar->setHandupNormal();
    } else {
        user->muteVideo(true);
        // With -1 set no classroom counts as interacting, and slotOnUserJoin() mutes the video of
        // joining listeners again.
        m_classRoomManager->setInteractiveUid(-1);
        arrangeVideos(true);
    }
}

// With true the speaker fills the main video and the small one is hidden and emptied. With false
// the speaker moves to the small video and the interacting classroom takes the main one. Without
// both videos and a classroom manager nothing happens.
void KcScenarioListenerTeachWindow::arrangeVideos(bool speakerOnMain)
{
    if (!m_classRoomManager || !m_mainVideo || !m_smallVideo)
        return;
    IKcUser* speaker = m_classRoomManager->getUser(static_cast<unsigned>(speakerUid()));
    if (speakerOnMain) {
        m_mainVideo->setIKcUser(speaker);
        if (m_smallVideo->isVisible()) {
            m_smallVideo->hide();
            m_smallVideo->setIKcUser(nullptr);
        }
        return;
    }
    if (m_smallVideo->isVisible()) {
        m_smallVideo->setIKcUser(speaker);
        m_mainVideo->setIKcUser(
                m_classRoomManager->getUser(static_cast<unsigned>(m_classRoomManager->getInteractiveUid())));
    }
}

void KcScenarioListenerTeachWindow::slotOnRecevieSwitchRoleMsg(QJsonObject params)
{
    const QJsonObject p = propertyOf(params);
    const int uid = p.value(QLatin1String("uid")).toInt();
    if (!m_classRoomManager || uid != ownUid())
        return;
    IKcUser* user = m_classRoomManager->getUser(static_cast<unsigned>(uid));
    if (!user)
        return;
    const bool isMuteAudio = flagOf(p, "isMuteAudio");
    const bool isMuteVideo = flagOf(p, "isMuteVideo");
    // Compared before muteAudio() runs, since afterwards the old state is gone and the change
    // could not be noticed.
    const bool changed = user->isAudioMuted() != isMuteAudio;
    if (flagOf(p, "isBroadcaster")) {
        user->switchRole(0);
        user->muteAudio(isMuteAudio);
        // As broadcaster the video state is applied only while the video source is enabled; in the
        // audience role it is applied in each case.
        if (appProperty(PropVideoSourceEnable).toBool())
            user->muteVideo(isMuteVideo);
    } else {
        user->switchRole(1);
        user->muteAudio(isMuteAudio);
        user->muteVideo(isMuteVideo);
    }
    updateAudioButton(isMuteAudio);
    if (changed)
        showNotice(isMuteAudio ? tr("ID_AUDIO_CLOSE") : tr("ID_AUDIO_OPEN"), true);
}

void KcScenarioListenerTeachWindow::slotOnUserJoin(IKcUser* pUser)
{
    if (pUser && m_classRoomManager) {
        // The speaker takes the main video, and this arrival turns a waiting course page into the
        // class view. A joining listener's video is muted unless that listener is the one
        // interacting.
        if (pUser->getRole() == 0) {
            arrangeVideos(true);
            fillSpeakerInfo(pUser);
            if (!m_classViewOn)
                showClassView();
        } else if (pUser->getRole() == 1) {
            if (pUser->getUid() != m_classRoomManager->getInteractiveUid())
                pUser->muteVideo(true);
        }
    }
    placeToolBar();
    placeSmallVideo();
}

void KcScenarioListenerTeachWindow::slotOnUserLeave(QJsonObject params)
{
    if (!m_classRoomManager)
        return;
    const int uid = propertyOf(params).value(QLatin1String("uid")).toInt();
    IKcUser* user = m_classRoomManager->getUser(static_cast<unsigned>(uid));
    if (!user || user->getRole() != 0)
        return;
    arrangeVideos(true);
    user->setStatus(UserStatusLeft);
    showNotice(QStringLiteral("%1%2").arg(user->getUserInfo().value(QLatin1String("defaultSchoolName")).toString(),
                                          tr("ID_LEAVE_CLASSROOM")),
               true);
    closeCanvasKeepProgram();
}

void KcScenarioListenerTeachWindow::slotOnRoateVisualizerVideo(QJsonObject params)
{
    const QJsonObject p = propertyOf(params);
    if (m_classRoomManager && p.value(QLatin1String("uid")).toInt() == ownUid())
        m_classRoomManager->rotateVisualizer(p.value(QLatin1String("roate")).toInt());
}

void KcScenarioListenerTeachWindow::slotUserNetworkQuality(NetworkQuality networkQuality)
{
    // The mean is cut to a whole number: tx 1 and rx 2 give 1, which shows four bars.
    m_infoBars.showQuality((networkQuality.tx + networkQuality.rx) / 2);
}

void KcScenarioListenerTeachWindow::slotInternetStatusChanged(bool bNormal)
{
    // Repeated reports of the same state stop here, so the videos, the classroom manager and the
    // canvas program hear only of changes.
    if (bNormal == m_networkOnline)
        return;
    m_networkOnline = bNormal;
    if (m_smallVideo)
        m_smallVideo->slotInternetStatusChanged(bNormal);
    if (m_mainVideo)
        m_mainVideo->slotInternetStatusChanged(bNormal);
    if (m_classRoomManager)
        m_classRoomManager->setNetworkState(bNormal);
    if (!bNormal)
        setDisplayMode(KcListenerToolBarWidget::NetworkLost);
    else if (!m_interacting)
        setDisplayMode(KcListenerToolBarWidget::ClassView);
    if (m_canvasLink)
        m_canvasLink->sendNetworkState(bNormal);
}

void KcScenarioListenerTeachWindow::slotUserHandUp(bool bHandUp)
{
    if (!m_classRoomManager)
        return;
    IKcUser* user = m_classRoomManager->getUser(static_cast<unsigned>(ownUid()));
    if (!user)
        return;
    const QJsonObject message{{"eventid", QStringLiteral("ID_USER_HANDUP")},
                              {"from", QStringLiteral("ID_APP_PLEXROOM")},
                              {"platform", QStringLiteral("windows")},
                              {"property", QJsonObject{{"uid", ownUid()}, {"isHandup", bHandUp}}}};
    m_classRoomManager->sendMessage(message);
    showNotice(bHandUp ? tr("ID_OK_HANDUP") : tr("ID_CANCEL_HANDUP"), true);
    // Besides the message to the classroom, the hand is reported as an HTTP request: "5" for up,
    // "6" for down.
    reportCourseAction(QJsonObject{
            {"sa_course_id", m_classRoomManager->getClassRoomInfo().value(QLatin1String("sc_id")).toVariant().toString()},
            {"sa_action_type", QLatin1String(bHandUp ? ActionHandUp : ActionHandDown)},
            {"sa_code", QString::number(user->getUid())}});
}

void KcScenarioListenerTeachWindow::reportCourseAction(QJsonObject data)
{
    // Fetched on first need and then kept; without a requester the report is dropped silently.
    if (m_netWorkManager && !m_httpRequester)
        m_httpRequester = m_netWorkManager->getHttpRequester();
    if (!m_httpRequester)
        return;
    // Unique, because a second report can start before the first reply; slotRequestReturn()
    // removes the link after the next finished request.
    connect(m_httpRequester->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
            SLOT(slotRequestReturn(QString, QJsonObject, QString)), Qt::UniqueConnection);
    QMap<QString, QString> params;
    for (const char* key : {"sa_course_id", "sa_action_type", "sa_code"})
        params.insert(QLatin1String(key), data.value(QLatin1String(key)).toVariant().toString());
    m_httpRequester->sendRequest(params, appProperty(PropCourseActionApi).toString(),
                                 appProperty(PropHostAddress).toString(), 0);
}

void KcScenarioListenerTeachWindow::slotRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(mark)
    Q_UNUSED(jsonObj)
    Q_UNUSED(requestUrl)
    if (m_httpRequester)
        disconnect(m_httpRequester->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
                   SLOT(slotRequestReturn(QString, QJsonObject, QString)));
}

// Leaving.

void KcScenarioListenerTeachWindow::slotOnRecevieClassOver(QJsonObject params)
{
    Q_UNUSED(params)
    leaveClassroom(false);
}

void KcScenarioListenerTeachWindow::slotDoUserExit()
{
    leaveClassroom(false);
}

void KcScenarioListenerTeachWindow::slotLoginStateChanged(LoginState state)
{
    // Signing in elsewhere is the one login change acted on, and the only exit that passes kickoff
    // as true.
    if (state == LoginStateSignedInElsewhere)
        leaveClassroom(true);
}

// Shared end of the lesson. The videos let go of their users and the event centre leaves the
// course room before the leave action runs, so keep that action last. Without an action manager
// the reset still happens, but no action follows.
void KcScenarioListenerTeachWindow::leaveClassroom(bool kickoff)
{
    if (m_canvasLink)
        m_canvasLink->closeOnLeaving();
    setAppProperty(PropOnNetCanvas, false);
    setAppProperty(PropInteracting, false);
    setAppProperty(PropVisualizerRunning, false);
    // The speaker ends the interaction only after the class is over, which no longer reaches us.
    m_interacting = false;
    // The call can come from the exit dialog's own OK signal, so deleting the dialog at once would
    // destroy the sender in the middle of its emission; deleteLater() waits for the event loop.
    for (QWidget* popup : {static_cast<QWidget*>(m_signalPanel.data()), static_cast<QWidget*>(m_adjustPanel.data()),
                           static_cast<QWidget*>(m_exitDialog.data())})
        if (popup)
            popup->deleteLater();
    // Cleared at once, since the objects live on until the event loop deletes them; the next click
    // then builds fresh pop-ups with the view state of that time.
    m_signalPanel = nullptr;
    m_adjustPanel = nullptr;
    m_exitDialog = nullptr;
    if (m_toolBar) {
        m_toolBar->resetInitStatus(true);
        m_toolBar->setHandupNormal();
    }
    if (m_mainVideo)
        m_mainVideo->setIKcUser(nullptr);
    if (m_smallVideo) {
        m_smallVideo->setIKcUser(nullptr);
        m_smallVideo->hide();
    }
    if (m_eventCenter)
        m_eventCenter->exitCourseRoom();
    if (!m_actionManager)
        return;
    if (IKcAction* leave = m_actionManager->getAction(QLatin1String(KcActionIds::LeaveClassRoom)))
        leave->triggerAction(QJsonObject{{"kickoff", kickoff}});
}

// The canvas-program link.

void KcScenarioListenerTeachWindow::slotOnOpenNetCanvas(QJsonObject json)
{
    if (m_canvasLink)
        m_canvasLink->open(json);
}

void KcScenarioListenerTeachWindow::slotOnCloseNetCanvas(QJsonObject json)
{
    Q_UNUSED(json)
    if (m_canvasLink)
        m_canvasLink->close();
}

// Clearing and strokes reach the canvas program through the event centre's stroke path.
void KcScenarioListenerTeachWindow::slotOnClearCanvas(QJsonObject json)
{
    Q_UNUSED(json)
}

// A classroom that comes while the speaker's whiteboard is open opens its canvas the same way.
void KcScenarioListenerTeachWindow::slotUpdateNetCanvasData(QJsonObject json)
{
    slotOnOpenNetCanvas(json);
}

void KcScenarioListenerTeachWindow::slotCheckNetCanvas(QJsonObject json)
{
    Q_UNUSED(json)
}

void KcScenarioListenerTeachWindow::closeCanvasKeepProgram()
{
    if (m_canvasLink)
        m_canvasLink->hideKeepProgram();
}

void KcScenarioListenerTeachWindow::sltRecvMsg(QString str)
{
    if (m_canvasLink)
        m_canvasLink->handleText(str);
}

void KcScenarioListenerTeachWindow::killProcess(QString sProcess)
{
    // Blocks the caller while the processes end, up to about two seconds for each one.
    KcListenerCanvasLink::endProgram(sProcess);
}

bool KcScenarioListenerTeachWindow::isNetCanvasExeExist(QString sProcess)
{
    return KcListenerCanvasLink::isProgramRunning(sProcess);
}
