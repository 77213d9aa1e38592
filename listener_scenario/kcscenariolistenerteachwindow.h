#pragma once

#include "kcscenariolistener_global.h"
#include "networkquality.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class IKcActionManager;
class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceManger;
class IKcEventCenter;
class IKcNetCommandsTransfor;
class IKcNetWorkManager;
class IKcUser;

// The listener teaching window: the least the scenario manager needs until the listener screen is
// built. It shows the course record and the classroom events of the lesson, and leaves the course
// (on class over, when kicked off or on request) through the leave action.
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
    void setNetCommandsTransfor(IKcNetCommandsTransfor* transfor) { m_netCommandsTransfor = transfor; }
    // Also gives the event centre the network centre's state monitor: hand the network centre first.
    void setEventCenter(IKcEventCenter* center);

    // Builds the window's parts once.
    void initWindow();
    // The course record of this visit: shown, and the whiteboard room of the course entered.
    void applyClassRecord(QJsonObject record);
    void showWindow();
    void hideWindow();
    // Leaves the course and goes home; kickoff when the account was signed in elsewhere.
    void leaveClassroom(bool kickoff);

    QJsonObject classRecord() const { return m_record; }
    QString courseText() const;
    QString networkQualityText() const;
    QStringList eventLines() const;

public slots:
    void slotOnUserJoin(IKcUser* user);
    void slotUserNetworkQuality(NetworkQuality quality);
    void slotOnUserLeave(const QJsonObject& message);
    void slotOnRecevieSwitchRoleMsg(const QJsonObject& message);
    void slotOnRecevieInteractiveMsg(const QJsonObject& message);
    void slotOnRecevieClassOver(const QJsonObject& message);
    void slotOnOpenNetCanvas(QJsonObject message);
    void slotOnCloseNetCanvas(QJsonObject message);
    void slotOnClearCanvas(QJsonObject message);
    void slotUpdateNetCanvasData(QJsonObject message);
    void slotOnRoateVisualizerVideo(QJsonObject message);
    void slotCheckNetCanvas(QJsonObject message);
    void slotInternetStatusChanged(bool online);
    void slotLoginStateChanged(LoginState state);

private:
    void addEventLine(const QString& line);
    void leaveWhiteboardRoom();

    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcNetCommandsTransfor* m_netCommandsTransfor = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    QJsonObject m_record;
    // Set when the leave starts until the next course record: one leave per lesson.
    bool m_leaving = false;
    // In the course's whiteboard room from the course record until the class is torn down.
    bool m_inWhiteboardRoom = false;
    QLabel* m_courseLabel = nullptr;
    QLabel* m_networkLabel = nullptr;
    QLabel* m_qualityLabel = nullptr;
    QListWidget* m_events = nullptr;
    QPushButton* m_exitButton = nullptr;
};
