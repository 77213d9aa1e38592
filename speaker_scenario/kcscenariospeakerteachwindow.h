#pragma once

#include "kcscenariospeaker_global.h"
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
class IKcNetWorkManager;
class IKcUser;

// The speaker teaching window: the least the scenario manager needs until the speaker screen is
// built. It shows the course record and the classroom events of the lesson, and ends the class
// (telling the listener classrooms) or leaves it, handing back to the home screen through the
// leave action.
class KCSCENARIOSPEAKER_EXPORT KcScenarioSpeakerTeachWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KcScenarioSpeakerTeachWindow(QWidget* parent = nullptr);
    ~KcScenarioSpeakerTeachWindow() override;

    void setActionManager(IKcActionManager* manager) { m_actionManager = manager; }
    void setClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }
    void setNetWorkManager(IKcNetWorkManager* manager) { m_netWorkManager = manager; }
    void setDeviceManager(IKcDeviceManger* manager) { m_deviceManager = manager; }
    void setConfigManager(IKcConfigManager* manager) { m_configManager = manager; }
    // Also gives the event centre the network centre's state monitor: hand the network centre first.
    void setEventCenter(IKcEventCenter* center);

    // Builds the window's parts once.
    void initWindow();
    // The course record of this visit: shown, and the whiteboard room of the course entered.
    void setClassData(const QJsonObject& record);
    void showWindow();
    void hideWindow();

    // Class over: tells the listener classrooms, then leaves with the class over.
    void endClass();
    // The teacher leaves while the class goes on.
    void exitClass();

    QJsonObject classData() const { return m_record; }
    QString courseText() const;
    QStringList eventLines() const;

public slots:
    void slotOnUserHandup(const QJsonObject& message);
    void slotOnUserLeave(const QJsonObject& message);
    void slotOnUserJoined(IKcUser* user);
    void screenCountChanged(int count);
    void slotInternetStatusChanged(bool online);
    void slotLoginStateChanged(LoginState state);

private:
    void tearDownClass(bool kickoff, bool classGoesOn);
    void addEventLine(const QString& line);
    void leaveWhiteboardRoom();

    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    QJsonObject m_record;
    // Set from the first teardown step until the next course record: one leave per lesson.
    bool m_leaving = false;
    // In the course's whiteboard room from the course record until the class is torn down.
    bool m_inWhiteboardRoom = false;
    QLabel* m_courseLabel = nullptr;
    QLabel* m_networkLabel = nullptr;
    QListWidget* m_events = nullptr;
    QPushButton* m_classOverButton = nullptr;
    QPushButton* m_exitButton = nullptr;
};
