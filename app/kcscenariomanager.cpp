/*
 * Builds the classroom program's shared services and moves the program between its screens.
 * Construction wires the action, device and classroom managers, the event handler and the event
 * centre together; setters add the managers passed in from outside. A start command registers the
 * actions and then switches, while a plain switch leaves the actions alone. Screens are made on
 * first use, receive the services held at that moment and are kept for later switches. The setters
 * therefore belong before the first start, since they don't pass a new manager on to registered
 * actions or finished screens.
 */
#include "kcscenariomanager.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcclassroommanager.h"
#include "ikceventcenter.h"
#include "ikceventhandler.h"
#include "ikcframeuseractionscontroller.h"
#include "ikcandroiddevmanager.h"
#include "ikcnetworkmanager.h"
#include "ikcscenario.h"
#include "ikcwebdatacommunite.h"
#include "kcactionids.h"
#include "kcactionmanager.h"
#include "kceventcenter.h"
#include "kceventhandler.h"
#include "kcenginefactory.h"
#include "kcengineeventactionsfactory.h"
#include "kcnetcommandstransfor.h"
#include "kcscenarioactionsfactory.h"
#include "kcscenarioids.h"
#include "kcscenariolistenerteach.h"
#include "kcscenariomain.h"
#include "kcscenariospeakerteach.h"
#include "kcslatecorefactory.h"
#include "kcwebdatacommunite.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QVariant>

namespace {

constexpr char NeedActionProperty[] = "NeedAction";
constexpr char UserActionInfoFile[] = "useractioninfo.ini";
// Key of the target screen's id in the JSON of a start or switch request.
constexpr char KeyScenario[] = "scenario";

// The five switch actions, one per scenario id, prepare screens included.
const char* const SwitchActionIds[] = {
        KcScenarioIds::Main,        KcScenarioIds::SpeakerPrepare,  KcScenarioIds::SpeakerTeach,
        KcScenarioIds::ListenerPrepare, KcScenarioIds::ListenerTeach,
};

QString compact(const QJsonObject& json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace

// Delegates with an empty Services, so createServices makes the collaborators itself.
KcScenarioManager::KcScenarioManager(QObject* parent)
    : KcScenarioManager(Services(), parent)
{
}

KcScenarioManager::KcScenarioManager(const Services& services, QObject* parent)
    : QObject(parent)
{
    // Copied before createServices runs, because it tells a given service from a missing one by
    // the null pointer. An empty factory falls back to the program's own screens.
    m_classRoomManager = services.classRoomManager;
    m_deviceManager = services.deviceManager;
    m_eventHandler = services.eventHandler;
    m_webDataCommunite = services.webDataCommunite;
    m_scenarioFactory = services.scenarioFactory ? services.scenarioFactory : ScenarioFactory(&createProgramScenario);
    createServices();
}

KcScenarioManager::~KcScenarioManager() = default;

void KcScenarioManager::createServices()
{
    m_userActionController = KcSlatecoreFactory::getFrameUserActionController(nullptr, this);
    // The property is read once, here, so it has to be set on the application before this object
    // is built. A load result other than 0 is only logged; the controller stays in use.
    if (m_userActionController && qApp && QCoreApplication::instance()->property(NeedActionProperty).toBool()) {
        if (m_userActionController->loadActionInfo(QLatin1String(UserActionInfoFile)) != 0)
            qWarning() << "scenario manager: no watched actions in" << UserActionInfoFile;
    }

    m_actionManager = new KcActionManager(m_userActionController, this);

    // The device manager has to come before the classroom manager, which receives it through
    // setDeviceManager on both paths below.
    if (!m_deviceManager)
        m_deviceManager = KcEngineFactory::createDeviceManger(this);
    if (!m_deviceManager)
        qWarning() << "scenario manager: the engine made no device manager";

    // A classroom manager given at construction is wired as a made one.
    if (m_classRoomManager)
        m_classRoomManager->setDeviceManager(m_deviceManager);
    else
        createClassRoomManager();

    // The handler takes the classroom manager in its constructor and the classroom manager takes
    // the handler by setter, which settles their mutual reference. The action manager must exist
    // by this point too.
    if (!m_eventHandler)
        m_eventHandler = new KcEventHandler(m_classRoomManager, m_actionManager, this);
    if (m_classRoomManager)
        m_classRoomManager->setEventHandler(m_eventHandler);

    if (!m_netCommandsTransfor)
        m_netCommandsTransfor = new KcNetCommandsTransfor(m_classRoomManager, m_eventHandler);

    m_eventCenter = new KcEventCenter(this);
    if (!m_webDataCommunite)
        m_webDataCommunite = new KcWebDataCommunite();
    m_eventCenter->setWebDataCommunite(m_webDataCommunite);
    qDebug() << "scenario manager: classroom services created";
}

// Does nothing once a classroom manager exists, so registerActions can call it again as a second
// attempt after the engine returned none. On failure the member stays null.
void KcScenarioManager::createClassRoomManager()
{
    if (m_classRoomManager)
        return;
    m_classRoomManager = KcEngineFactory::createClassroomManager(this);
    if (!m_classRoomManager) {
        qWarning() << "scenario manager: the engine made no classroom manager";
        return;
    }
    m_classRoomManager->setDeviceManager(m_deviceManager);
}

QObject* KcScenarioManager::getObject()
{
    return this;
}

// Actions are registered before the switch, so they are already in place while the target screen
// is being made and checked in. When a repeated start names the current screen, only the
// registration has an effect.
void KcScenarioManager::startScenario(QJsonObject json)
{
    qDebug().noquote() << "scenario manager: startScenario" << compact(json);
    registerActions();
    switchTo(json);
}

void KcScenarioManager::switchScenario(QJsonObject json)
{
    switchTo(json);
}

void KcScenarioManager::receiveScenarioCommand(QJsonObject json)
{
    startScenario(json);
}

// Null is ignored, so a manager once set can't be cleared through this call. The user-action
// controller and the event handler are updated at once; screens get the pointer only in
// handOverServices, when they are made.
void KcScenarioManager::setNetWorkManager(IKcNetWorkManager* manager)
{
    if (!manager)
        return;
    m_netWorkManager = manager;
    if (m_userActionController)
        m_userActionController->setUserActionManager(manager->getUserActionManager());
    if (m_eventHandler)
        m_eventHandler->setHttpRequester(manager->getHttpRequester());
}

// Unlike in setNetWorkManager, null is accepted here: it replaces the stored pointer and is passed
// on to the classroom manager.
void KcScenarioManager::setConfigManager(IKcConfigManager* manager)
{
    m_configManager = manager;
    if (m_classRoomManager)
        m_classRoomManager->setConfigManager(manager);
}

// Links two ways: the companion-device manager gets the event handler, and the classroom manager
// gets the companion-device manager. With null the first link is skipped, as it would call through
// the pointer, but the classroom manager still receives the null.
void KcScenarioManager::setAndroidDevManager(IKcAndroidDevManager* manager)
{
    m_androidDevManager = manager;
    if (manager && m_eventHandler)
        manager->setEventHandler(m_eventHandler);
    if (m_classRoomManager)
        m_classRoomManager->setAndroidDevManager(manager);
}

// Looks up without creating anything. Null means that the id is unknown, names a prepare screen,
// or names a screen that no switch has made yet.
IKcScenario* KcScenarioManager::scenario(const QString& scenarioId) const
{
    switch (scenarioIndex(scenarioId)) {
    case MainScenario:
        return m_mainScenario;
    case SpeakerTeachScenario:
        return m_speakerTeachScenario;
    case ListenerTeachScenario:
        return m_listenerTeachScenario;
    default:
        return nullptr;
    }
}

// The match is exact and case-sensitive. An empty or unknown id gives NoScenario, which falls into
// the default branch of the switches that use this index.
KcScenarioManager::ScenarioIndex KcScenarioManager::scenarioIndex(const QString& scenarioId)
{
    if (scenarioId == QLatin1String(KcScenarioIds::Main))
        return MainScenario;
    if (scenarioId == QLatin1String(KcScenarioIds::SpeakerPrepare))
        return SpeakerPrepareScenario;
    if (scenarioId == QLatin1String(KcScenarioIds::SpeakerTeach))
        return SpeakerTeachScenario;
    if (scenarioId == QLatin1String(KcScenarioIds::ListenerPrepare))
        return ListenerPrepareScenario;
    if (scenarioId == QLatin1String(KcScenarioIds::ListenerTeach))
        return ListenerTeachScenario;
    return NoScenario;
}

// The factory used when the services bring none. It returns null for the prepare ids even though
// scenarioIndex recognises them, so an index other than NoScenario doesn't promise a screen.
IKcScenario* KcScenarioManager::createProgramScenario(const QString& scenarioId, QObject* manager)
{
    switch (scenarioIndex(scenarioId)) {
    case MainScenario:
        return new KcScenarioMain(manager);
    case SpeakerTeachScenario:
        return new KcScenarioSpeakerTeach(manager);
    case ListenerTeachScenario:
        return new KcScenarioListenerTeach(manager);
    default:
        return nullptr;
    }
}

// Drops a null action, so registerActions can pass factory results straight in without checking
// them.
void KcScenarioManager::addAction(IKcAction* action)
{
    if (action)
        m_actionManager->addAction(action);
}

// Every call registers the whole list again with new actions, which replace the earlier ones
// under their ids. The engine-event actions have no parent: they are handed work on SDK threads
// and live for the whole run.
void KcScenarioManager::registerActions()
{
    for (const char* id : SwitchActionIds)
        addAction(KcScenarioActionsFactory::getSwitchScenarioAction(QLatin1String(id), this, this));
    // From here on the actions are handed the managers as they stand at this call: the network
    // manager is null if setNetWorkManager hasn't run yet.
    addAction(KcScenarioActionsFactory::getUserEnterClassRoomAction(
            QLatin1String(KcActionIds::UserEnterClassRoom), m_actionManager, m_classRoomManager, m_netWorkManager,
            m_eventHandler, this));
    addAction(KcScenarioActionsFactory::getUserLeaveClassRoomAction(QLatin1String(KcActionIds::LeaveClassRoom),
                                                                    m_actionManager, m_classRoomManager,
                                                                    m_netWorkManager, this));
    addAction(KcScenarioActionsFactory::getMuteAllAudioAction(QLatin1String(KcActionIds::MuteAllAudio),
                                                              m_classRoomManager, m_netWorkManager, this));
    addAction(KcScenarioActionsFactory::getCancelMuteAllAudioAction(QLatin1String(KcActionIds::CancelMuteAllAudio),
                                                                    m_classRoomManager, m_netWorkManager, this));
    addAction(KcScenarioActionsFactory::getMuteAudioAction(QLatin1String(KcActionIds::MuteAudio), m_classRoomManager,
                                                           m_netWorkManager, this));
    addAction(KcScenarioActionsFactory::getInvitationAction(QLatin1String(KcActionIds::Reservation), m_actionManager,
                                                            m_classRoomManager, this));

    // The engine-event actions need a classroom manager, made now when construction got none.
    createClassRoomManager();
    addAction(KcEngineEventActionsFactory::getEventUserJoinAction(QLatin1String(KcActionIds::UserJoinRequested),
                                                                  m_classRoomManager, m_netWorkManager));
    addAction(KcEngineEventActionsFactory::getEventUserLeaveAction(QLatin1String(KcActionIds::UserLeave),
                                                                   m_classRoomManager));
    addAction(KcEngineEventActionsFactory::getEventUserHandupAction(QLatin1String(KcActionIds::UserHandupRequested),
                                                                    m_classRoomManager));
    addAction(KcEngineEventActionsFactory::getEventUserBeginInteractiveAction(
            QLatin1String(KcActionIds::UserBeginInteractive), m_classRoomManager));
    addAction(KcEngineEventActionsFactory::getEventDeviceVolumeAction(QLatin1String(KcActionIds::DeviceVolume),
                                                                      m_deviceManager));
    addAction(KcEngineEventActionsFactory::getEventRecevieMsgAction(m_classRoomManager, m_actionManager));

    // The window-state action keeps the address of the current-scenario member, so it always
    // reaches the screen that is current when it runs.
    addAction(KcScenarioActionsFactory::getSwitchWindowStateAction(&m_currentScenario, this));
    addAction(KcScenarioActionsFactory::getAudioTestAction(QLatin1String(KcActionIds::AudioTest), m_deviceManager, this));
    addAction(KcScenarioActionsFactory::getVideoSDAction(QLatin1String(KcActionIds::VideoSDHD), this, this));
    addAction(KcScenarioActionsFactory::getFeedbackSubmitAction(QLatin1String(KcActionIds::FeedbackSubmit), this,
                                                                m_netWorkManager, this));
    addAction(KcScenarioActionsFactory::getAboutUpdateAction(QLatin1String(KcActionIds::CheckUpdate), this, this));
    addAction(KcScenarioActionsFactory::getSystemExitAction(QLatin1String(KcActionIds::SystemExit), this,
                                                            m_netWorkManager, m_androidDevManager, this));
    // This program's event centre holds no stroke controller: the clear actions find none and
    // do nothing here; the canvas program clears its own whiteboard.
    addAction(KcScenarioActionsFactory::getDeleteAllAction(m_eventCenter, nullptr, this));
    addAction(KcScenarioActionsFactory::getDeleteOwnAction(m_eventCenter, nullptr, this));
    addAction(KcScenarioActionsFactory::getDeleteOtherAction(m_eventCenter, nullptr, this));
}

// Gives the address of the member that keeps a screen, so createScenario can both read and fill it
// without a branch per screen. NoScenario has no such member and gives null.
IKcScenario** KcScenarioManager::scenarioSlot(ScenarioIndex index)
{
    switch (index) {
    case MainScenario:
        return &m_mainScenario;
    case SpeakerPrepareScenario:
        return &m_speakerPrepareScenario;
    case SpeakerTeachScenario:
        return &m_speakerTeachScenario;
    case ListenerPrepareScenario:
        return &m_listenerPrepareScenario;
    case ListenerTeachScenario:
        return &m_listenerTeachScenario;
    default:
        return nullptr;
    }
}

// Returns the kept screen if there is one, otherwise makes it. A switch back to an earlier screen
// therefore meets the same object, and initScenario isn't run on it again.
IKcScenario* KcScenarioManager::createScenario(ScenarioIndex index, const QString& scenarioId)
{
    IKcScenario** slot = scenarioSlot(index);
    if (!slot)
        return nullptr;
    if (*slot)
        return *slot;
    IKcScenario* scenario = m_scenarioFactory(scenarioId, this);
    if (!scenario) {
        qWarning().noquote() << "scenario manager: no screen could be made for" << scenarioId;
        return nullptr;
    }
    // The services go in before initScenario so that it can use them. The slot is filled only
    // after both steps, and a factory that returned null has left it empty, so the next switch to
    // that id tries again.
    handOverServices(scenario);
    scenario->initScenario();
    *slot = scenario;
    qDebug().noquote() << "scenario manager: created scenario" << scenarioId;
    return scenario;
}

// The companion-device manager and the user-action controller stay with the manager.
void KcScenarioManager::handOverServices(IKcScenario* scenario)
{
    // A null service is skipped rather than passed on, so the screen's setter isn't called for it.
    // This runs once per screen, at creation.
    if (m_actionManager)
        scenario->setActionManager(m_actionManager);
    if (m_netWorkManager)
        scenario->setNetWorkManager(m_netWorkManager);
    if (m_configManager)
        scenario->setConfigManager(m_configManager);
    if (m_classRoomManager)
        scenario->setClassRoomManager(m_classRoomManager);
    if (m_deviceManager)
        scenario->setDeviceManager(m_deviceManager);
    if (m_netCommandsTransfor)
        scenario->setNetCommandsTransfor(m_netCommandsTransfor);
    if (m_eventHandler)
        scenario->setEventHandler(m_eventHandler);
    if (m_eventCenter)
        scenario->setEventCenter(m_eventCenter);
}

// Runs one switch at a time. If a screen asks for another switch while it is being made, checked
// in or shown, the request is queued. For example, when the speaker screen's checkInScenario asks
// for the listener screen, the speaker screen is first shown and made current; only then does the
// listener screen take over, with the speaker screen as its predecessor.
void KcScenarioManager::switchTo(const QJsonObject& json)
{
    if (m_switching) {
        qDebug().noquote() << "scenario manager: a switch to"
                           << json.value(QLatin1String(KeyScenario)).toString().left(64)
                           << "waits for the switch in progress";
        m_waitingSwitches.append(json);
        return;
    }
    m_switching = true;
    switchNow(json);
    // The list is tested afresh each round because a queued switch may append more. The flag stays
    // set meanwhile, so those requests join the end of the queue and run in order of arrival
    // instead of nesting.
    while (!m_waitingSwitches.isEmpty())
        switchNow(m_waitingSwitches.takeFirst());
    m_switching = false;
}

void KcScenarioManager::switchNow(const QJsonObject& json)
{
    const QString scenarioId = json.value(QLatin1String(KeyScenario)).toString();
    const ScenarioIndex index = scenarioIndex(scenarioId);
    // The prepare screens have no scenario: their ids, like unknown ones, change nothing.
    if (index != MainScenario && index != SpeakerTeachScenario && index != ListenerTeachScenario) {
        // The id comes from the request and may be of any length, so the log line takes at most 64
        // characters of it.
        qDebug().noquote() << "scenario manager: no screen for scenario" << (scenarioId.isEmpty() ? QStringLiteral("(none)") : scenarioId.left(64))
                           << "; the current one stays";
        return;
    }
    IKcScenario* target = createScenario(index, scenarioId);
    // A request for the current screen ends here: checkInScenario isn't run again, so other values
    // in the new JSON don't reach the screen.
    if (!target || target == m_currentScenario)
        return;

    IKcScenario* previous = m_currentScenario;
    // There is no previous screen on the first switch, so the check-out and the hiding are
    // skipped.
    if (previous)
        previous->checkOutScenario();
    // The new screen is shown before the old one is hidden, so the program isn't left without a
    // screen in between.
    target->checkInScenario(json);
    target->showScenario();
    if (previous)
        previous->hideScenario();
    // Set last: during the calls above, the member, and with it the window-state action that reads
    // it by address, still refers to the previous screen, or to null on the first switch.
    m_currentScenario = target;
    // Read from outside the program (the test probe) as the application property.
    QCoreApplication::instance()->setProperty("currentScenarioId", scenarioId);
    qDebug().noquote() << "scenario manager: switched to" << scenarioId;
}
