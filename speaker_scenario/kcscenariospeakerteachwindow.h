#pragma once

#include "kccourseactionreporter.h"
#include "kchandupqueue.h"
#include "kcscenariospeaker_global.h"
#include "kcspeakertoaster.h"
#include "kcspeakervideowall.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QWidget>

class QTimer;
class IKcActionManager;
class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceManger;
class IKcEventCenter;
class IKcNetWorkManager;
class IKcUser;
class KcAdjustWidget;
class KcBaseDialog;
class KcSpeakerCanvasLink;
class KcVisualizerWidget;
class KcClassSchedule;
class KcCountTimerWgt;
class KcExtendScreenThumbnail;
class KcInteractiveWidget;
class KcRightBar;
class KcThumbnail;
class KcUserListWidget;

// The speaker classroom's teaching screen: a frameless, always-on-top, input-transparent overlay
// of screen 0 that draws only the blue frame while the desktop or the booth is the source. The
// teacher works in the windows it places and shows: the control panel, the hand-up bar standing
// in for the hidden panel, the count-down label, the second-screen wall, the interaction window,
// the user list and the device-adjust panel.
class KCSCENARIOSPEAKER_EXPORT KcScenarioSpeakerTeachWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KcScenarioSpeakerTeachWindow(QWidget* parent = nullptr);
    ~KcScenarioSpeakerTeachWindow() override;

    void setActionManager(IKcActionManager* manager) { m_actionManager = manager; }
    void setClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    void setNetWorkManager(IKcNetWorkManager* manager);
    void setDeviceManager(IKcDeviceManger* manager) { m_deviceManager = manager; }
    void setConfigManager(IKcConfigManager* manager) { m_configManager = manager; }
    // Also gives the event centre the network centre's state monitor: hand the network centre first.
    void setEventCenter(IKcEventCenter* center);

    // Builds the fixed parts once: wall, hand-up bar, control panel, count-down label.
    void initWindow();
    // The course record of this visit: shown, scheduled, and the whiteboard room of the course entered.
    void setClassData(const QJsonObject& record);
    void showWindow();
    void hideWindow();

    // Class over: closes the canvas program, tells the listener classrooms, then leaves with the
    // class over.
    void endClass();
    // The teacher leaves while the class goes on (the exit dialog's confirmation).
    void exitClass();

    QJsonObject classData() const { return m_record; }

    KcThumbnail* panel() const { return m_panel; }
    KcRightBar* handupBar() const { return m_handupBar; }
    KcCountTimerWgt* countDownLabel() const { return m_countDown; }
    KcExtendScreenThumbnail* videoWall() const { return m_wall.wall(); }
    KcInteractiveWidget* interactiveWidget() const { return m_interactive; }
    KcUserListWidget* userList() const { return m_userList; }
    KcClassSchedule* schedule() const { return m_schedule; }
    QList<IKcUser*> handupUsers() const { return m_handups.users(); }
    bool isDesktopFramed() const { return m_desktopFrame; }
    KcBaseDialog* classOverDialog() const { return m_classOverDialog; }
    KcBaseDialog* exitDialog() const { return m_exitDialog; }
    KcSpeakerCanvasLink* canvasLink() const { return m_canvasLink; }
    KcVisualizerWidget* visualizer() const { return m_visualizer; }

public slots:
    void slotInternetStatusChanged(bool bNormal);
    void slotStartInteractive(IKcUser* user);
    void slotEndInteractive(IKcUser* user);
    void slotChangeUser(IKcUser* user);
    void slotOnUserJoined(IKcUser* user);
    void slotOnUserLeave(QJsonObject params);
    void slotOnUserOffline(IKcUser* user);
    void slotOnUserHandup(QJsonObject params);
    void slotUpdateRightBtnPos(QString str);
    void slotHideWindow();
    void slotWindowShow();
    void slotClassProgressChanged();
    void slotClassCountTimer();
    void slotUserAdjustWidgetShow();
    void slotShowCloseVideoToast();
    void slotUserExit(bool checked);
    void slotDoExit();
    void slotClassoverClicked(bool checked);
    void slotClassOver();
    void slotShowUserLis(bool checked);
    void slotThumbWindowFixed(bool fixed);
    void slotRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);
    void slotOpenNetCanvas();
    void slotStartClassTimer();
    void slotSpeakerStartClass();
    void slotSpeakerSwitchUser(IKcUser* user);
    void slotLoginStateChanged(LoginState state);
    void screenCountChanged(int count);
    void slotOnVisualizer(IKcUser* user);
    void slotEndVirsualizer(IKcUser* user);
    void slotSwitchVideoSource(QString videoSource, IKcUser* user);
    void slotUserInfoViewChanged(QString sType, IKcUser* user);
    void sltRecvMsg(QString str);
    void slotCloseUserList();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int px(double design) const { return static_cast<int>(design * m_scale); }
    void initBars();
    void setDesktopFrame(bool framed);
    void showToast(const QString& text) const;
    void refreshHandupCount();
    void showUserList(int mode);
    void reportInteraction(const char* actionType, IKcUser* user);
    // Whether user is the classroom in the running interaction.
    bool inInteraction(IKcUser* user) const;
    void tearDownClass(bool kickoff, bool classGoesOn);
    // Tells a running canvas program of the class end and clears the whiteboard flags.
    void closeCanvasProgram(const char* closeText);
    KcBaseDialog* makeDialog(double height, const QString& title, const QString& text);
    void placeBesidePanel(QWidget* dialog);
    void sendOpenByTeacher() const;
    void sendClassroomEvent(const QString& eventId, const QJsonObject& property) const;
    void leaveWhiteboardRoom();

    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;

    KcThumbnail* m_panel = nullptr;
    KcRightBar* m_handupBar = nullptr;
    KcCountTimerWgt* m_countDown = nullptr;
    KcInteractiveWidget* m_interactive = nullptr;
    KcUserListWidget* m_userList = nullptr;
    KcAdjustWidget* m_adjust = nullptr;
    KcBaseDialog* m_classOverDialog = nullptr;
    KcBaseDialog* m_exitDialog = nullptr;
    KcSpeakerCanvasLink* m_canvasLink = nullptr;
    KcVisualizerWidget* m_visualizer = nullptr;
    KcSpeakerVideoWall m_wall;
    KcClassSchedule* m_schedule = nullptr;
    QTimer* m_autoHideTimer = nullptr;

    KcHandupQueue m_handups;
    KcCourseActionReporter m_reporter;
    KcSpeakerToaster m_toaster;
    IKcUser* m_replaceTarget = nullptr;

    double m_scale = 1.0;
    double m_screenWidth = 0.0;
    double m_screenHeight = 0.0;
    bool m_networkOnline = true;
    bool m_panelPinned = false;
    bool m_desktopFrame = false;
    // Set from the first teardown step until the next course record: one leave per lesson.
    bool m_leaving = false;
    // In the course's whiteboard room from the course record until the class is torn down.
    bool m_inWhiteboardRoom = false;
    // This screen started the canvas program, which therefore holds no strokes yet.
    bool m_startedCanvasProgram = false;
    QJsonObject m_record;
};
