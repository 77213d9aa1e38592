#pragma once

#include "kcscenarioactions_global.h"
#include "ikcscenario.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class IKcLoginManager;

// Base of every screen: keeps the services the scenario manager hands over and, for the
// teaching screens, switches the local video on a received video-source event.
class KCSCENARIOACTIONS_EXPORT KcScenario : public QObject, public IKcScenario
{
    Q_OBJECT
    Q_INTERFACES(IKcScenario)

public:
    // The argument is not used: scenarios have no Qt parent and live for the whole run.
    explicit KcScenario(QObject* parent);
    ~KcScenario() override;

    void initScenario() override;
    void showScenario() override;
    void hideScenario() override;
    void checkInScenario(QJsonObject json) override;
    QJsonObject checkOutScenario() override;
    void setActionManager(IKcActionManager* manager) override;
    IKcActionManager* getActionManager() override;
    // Also keeps the network centre's login manager (null with a null centre).
    void setNetWorkManager(IKcNetWorkManager* manager) override;
    IKcNetWorkManager* getNetWorkManager() override;
    void setDeviceManager(IKcDeviceManger* manager) override;
    IKcDeviceManger* getDeviceManager() override;
    void setConfigManager(IKcConfigManager* manager) override;
    IKcConfigManager* getConfigManager() override;
    void setClassRoomManager(IKcClassRoomManager* manager) override;
    IKcClassRoomManager* getClassRoomManager() override;
    void setNetCommandsTransfor(IKcNetCommandsTransfor* transfor) override;
    IKcNetCommandsTransfor* getNetCommandsTransfor() override;
    IKcEventHandler* setEventHandler() override;
    void setEventHandler(IKcEventHandler* handler) override;
    void setEventCenter(IKcEventCenter* center) override;
    IKcEventCenter* getEventCenter() override;
    QString getScenarioID() override;
    QWidget* getScenarioMainWindow() override;
    void receiveCommandLine(QJsonObject json) override;

public slots:
    // The event handler's signalOnReceiveSwitchVideo: switches the local source when the event
    // names this classroom, adjusting the video profile around the booth camera.
    void slotOnReceiveSwitchVideo(const QJsonObject& params);

protected:
    // Connects by signature when sender has the signal and keeps the connection; a service
    // without it is logged and skipped (a null sender or receiver is skipped silently).
    void connectBySignature(QList<QMetaObject::Connection>& connections, QObject* sender, const char* signal,
                            const QObject* receiver, const char* slot) const;

    double m_scaleFactor = 1.0;
    QString m_scenarioID;
    IKcActionManager* m_actionManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcLoginManager* m_loginManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcNetCommandsTransfor* m_netCommandsTransfor = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    IKcEventHandler* m_eventHandler = nullptr;
};
