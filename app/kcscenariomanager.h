#pragma once

#include "ikcscenariomanager.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class IKcAction;
class IKcActionManager;
class IKcAndroidDevManager;
class IKcClassRoomManager;
class IKcConfigManager;
class IKcDeviceManger;
class IKcEventCenter;
class IKcEventHandler;
class IKcFrameUserActionsController;
class IKcNetCommandsTransfor;
class IKcNetWorkManager;
class IKcScenario;
class IKcWebDataCommunite;

// The main program's hub: creates and wires the classroom services once, registers every action
// after sign-in, and switches between the screens, which it creates on first use and keeps.
class KcScenarioManager : public QObject, public IKcScenarioManager
{
    Q_OBJECT
    Q_INTERFACES(IKcScenarioManager)

public:
    // Makes the screen of a scenario id; manager is what the screen's constructor is given.
    using ScenarioFactory = std::function<IKcScenario*(const QString& scenarioId, QObject* manager)>;

    // Services to use instead of the ones construction makes (each null one is made as usual, and
    // none is owned), and the maker of the screens (empty: the program's own three screens).
    struct Services
    {
        IKcClassRoomManager* classRoomManager = nullptr;
        IKcDeviceManger* deviceManager = nullptr;
        IKcEventHandler* eventHandler = nullptr;
        IKcWebDataCommunite* webDataCommunite = nullptr;
        ScenarioFactory scenarioFactory;
    };

    // Selects the screen of a switch by its "scenario".
    enum ScenarioIndex {
        NoScenario = 0,
        MainScenario = 1,
        SpeakerPrepareScenario = 2,
        SpeakerTeachScenario = 3,
        ListenerPrepareScenario = 4,
        ListenerTeachScenario = 5,
    };

    explicit KcScenarioManager(QObject* parent = nullptr);
    KcScenarioManager(const Services& services, QObject* parent = nullptr);
    // The services without a parent (net-commands transfer, relay) and the screens outlive it.
    ~KcScenarioManager() override;

    QObject* getObject() override;
    // Registers every action, then switches to json's "scenario".
    void startScenario(QJsonObject json) override;
    void switchScenario(QJsonObject json) override;
    void receiveScenarioCommand(QJsonObject json) override;
    void setNetWorkManager(IKcNetWorkManager* manager) override;
    void setConfigManager(IKcConfigManager* manager) override;
    void setAndroidDevManager(IKcAndroidDevManager* manager) override;

    IKcFrameUserActionsController* userActionController() const { return m_userActionController; }
    IKcActionManager* actionManager() const { return m_actionManager; }
    IKcEventHandler* eventHandler() const { return m_eventHandler; }
    IKcClassRoomManager* classRoomManager() const { return m_classRoomManager; }
    IKcDeviceManger* deviceManager() const { return m_deviceManager; }
    IKcNetCommandsTransfor* netCommandsTransfor() const { return m_netCommandsTransfor; }
    IKcEventCenter* eventCenter() const { return m_eventCenter; }
    IKcWebDataCommunite* webDataCommunite() const { return m_webDataCommunite; }
    IKcScenario* currentScenario() const { return m_currentScenario; }
    // The screen of the scenario id once it has been created, else null.
    IKcScenario* scenario(const QString& scenarioId) const;

    static ScenarioIndex scenarioIndex(const QString& scenarioId);
    // The program's own screen for a scenario id (null for the ids without one).
    static IKcScenario* createProgramScenario(const QString& scenarioId, QObject* manager);

private:
    void createServices();
    void createClassRoomManager();
    void registerActions();
    void addAction(IKcAction* action);
    IKcScenario** scenarioSlot(ScenarioIndex index);
    IKcScenario* createScenario(ScenarioIndex index, const QString& scenarioId);
    void handOverServices(IKcScenario* scenario);
    void switchTo(const QJsonObject& json);
    void switchNow(const QJsonObject& json);

    IKcFrameUserActionsController* m_userActionController = nullptr;
    IKcActionManager* m_actionManager = nullptr;
    IKcNetWorkManager* m_netWorkManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcEventHandler* m_eventHandler = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcAndroidDevManager* m_androidDevManager = nullptr;
    IKcNetCommandsTransfor* m_netCommandsTransfor = nullptr;
    IKcEventCenter* m_eventCenter = nullptr;
    IKcScenario* m_currentScenario = nullptr;
    IKcScenario* m_mainScenario = nullptr;
    IKcScenario* m_speakerPrepareScenario = nullptr;
    IKcScenario* m_speakerTeachScenario = nullptr;
    IKcScenario* m_listenerPrepareScenario = nullptr;
    IKcScenario* m_listenerTeachScenario = nullptr;
    IKcWebDataCommunite* m_webDataCommunite = nullptr;
    ScenarioFactory m_scenarioFactory;
    // A switch asked for while one runs (a screen that leaves again as it is shown) waits for it.
    bool m_switching = false;
    QList<QJsonObject> m_waitingSwitches;
};
