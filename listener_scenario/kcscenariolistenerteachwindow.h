#pragma once

#include "kcadjustwidget.h"
#include "kcbasedialog.h"
#include "kclistenercanvaslink.h"
#include "kclistenerinfobars.h"
#include "kcscenariolistener_global.h"
#include "kcsignalwidget.h"
#include "networkquality.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class IKcActionManager;
class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceManger;
class IKcEventCenter;
class IKcHttpRequester;
class IKcNetCommandsTransfor;
class IKcNetWorkManager;
class IKcUser;
class KcBaseVideoWidget;
class KcCourseInfoWidget;
class KcIPC;
class KcListenerToolBarWidget;
class KcListenerWidget;

// The full-screen window of a listener classroom during a lesson: the speaker classroom's video,
// a small tile for a second classroom in an interaction, the information bars, the tool bar and,
// until the class view opens, the course page over everything. It follows the lesson's events,
// raises and lowers this classroom's hand, and owns its pop-ups (made on use, released on leaving).
class KCSCENARIOLISTENER_EXPORT KcScenarioListenerTeachWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KcScenarioListenerTeachWindow(QWidget* parent = nullptr);
    ~KcScenarioListenerTeachWindow() override;

    void setActionManager(IKcActionManager* manager) { m_actionManager = manager; }
    void setClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    void setDeviceManager(IKcDeviceManger* manager) { m_deviceManager = manager; }
    void setNetWorkManager(IKcNetWorkManager* manager) { m_netWorkManager = manager; }
    void setConfigManager(IKcConfigManager* manager) { m_configManager = manager; }
    // Kept only: nothing here sends net commands.
    void setNetCommandsTransfor(IKcNetCommandsTransfor* transfor) { m_netCommandsTransfor = transfor; }
    // Also gives the event centre the network centre's state monitor: hand the network centre first.
    void setEventCenter(IKcEventCenter* center);

    // Builds the window's parts once.
    void initWindow();
    // The course record of a visit: it decides whether the class view opens at once.
    void applyClassRecord(QJsonObject record);
    void showWindow();
    void hideWindow();

    void showNotice(const QString& text, bool asToolTip);
    void updateAudioButton(bool muted);
    void fillSpeakerInfo(IKcUser* speaker);
    // The speaker classroom is here: the course page gives way to the videos.
    void showClassView();
    // The speaker on the main video, or the listener in interaction there and the speaker small.
    void arrangeVideos(bool speakerOnMain);
    // Leaves the course and goes home; kickoff when the account was signed in elsewhere.
    void leaveClassroom(bool kickoff);
    void reportCourseAction(QJsonObject data);

    QJsonObject classRecord() const { return m_classRecord; }
    bool classViewOn() const { return m_classViewOn; }
    bool interacting() const { return m_interacting; }
    bool networkOnline() const { return m_networkOnline; }
    bool toolBarShown() const { return m_toolBarShown; }
    // The tool bar's display mode as last set here.
    int displayMode() const { return m_displayMode; }
    KcBaseVideoWidget* mainVideo() const { return m_mainVideo; }
    KcListenerWidget* smallVideo() const { return m_smallVideo; }
    KcListenerToolBarWidget* toolBar() const { return m_toolBar; }
    KcCourseInfoWidget* coursePage() const { return m_coursePage; }
    const KcListenerInfoBars& infoBars() const { return m_infoBars; }
    KcSignalWidget* signalPanel() const { return m_signalPanel; }
    KcAdjustWidget* adjustPanel() const { return m_adjustPanel; }
    KcBaseDialog* exitDialog() const { return m_exitDialog; }
    KcIPC* ipc() const { return m_canvasLink ? m_canvasLink->ipc() : nullptr; }
    KcListenerCanvasLink* canvasLink() const { return m_canvasLink; }

public slots:
    void slotOnRecevieInteractiveMsg(QJsonObject data);
    void slotOnRecevieSwitchRoleMsg(QJsonObject params);
    void slotOnUserLeave(QJsonObject params);
    void slotInternetStatusChanged(bool bNormal);
    void slotRequestReturn(QString mark, QJsonObject jsonObj, QString requestUrl);
    void slotOnOpenNetCanvas(QJsonObject json);
    void slotOnCloseNetCanvas(QJsonObject json);
    void slotOnClearCanvas(QJsonObject json);
    void slotUpdateNetCanvasData(QJsonObject json);
    void slotCheckNetCanvas(QJsonObject json);
    void slotOnRecevieClassOver(QJsonObject params);
    void slotLoginStateChanged(LoginState state);
    void slotOnRoateVisualizerVideo(QJsonObject params);
    void killProcess(QString sProcess);
    bool isNetCanvasExeExist(QString sProcess);

protected slots:
    void slotOnUserJoin(IKcUser* pUser);
    void slotUserHandUp(bool bHandUp);
    void slotAdjustClicked();
    void slotUserExit();
    void slotDoUserExit();
    void slotSwapVideoWindow(IKcUser* user);
    void slotToolBarHide();
    void slotSignalBtnClicked();
    void slotClassProgressChanged();
    void slotStartClassTimer();
    void slotRenewToolBarStatus();
    void mousePressCanvas();
    void slotUserNetworkQuality(NetworkQuality networkQuality);
    void sltRecvMsg(QString str);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setDisplayMode(int mode);
    void placeToolBar();
    void placeSmallVideo();
    void showClassParts(bool classView);
    int ownUid() const;
    int speakerUid() const;
    bool popupBlocksPresses() const;
    void closeCanvasKeepProgram();

    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcNetCommandsTransfor* m_netCommandsTransfor = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    IKcHttpRequester* m_httpRequester = nullptr;

    double m_scale = 1.0;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    QJsonObject m_classRecord;
    bool m_networkOnline = true;
    bool m_interacting = false;
    bool m_toolBarShown = true;
    bool m_classViewOn = false;
    int m_displayMode = 2;
    QTimer m_classTimer;

    KcListenerCanvasLink* m_canvasLink = nullptr;
    KcBaseVideoWidget* m_mainVideo = nullptr;
    KcCourseInfoWidget* m_coursePage = nullptr;
    KcListenerInfoBars m_infoBars;
    KcListenerWidget* m_smallVideo = nullptr;
    KcListenerToolBarWidget* m_toolBar = nullptr;
    QPointer<KcSignalWidget> m_signalPanel;
    QPointer<KcAdjustWidget> m_adjustPanel;
    QPointer<KcBaseDialog> m_exitDialog;
};
