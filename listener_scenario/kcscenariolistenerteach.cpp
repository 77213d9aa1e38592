/*
 * Connects one long-lived teaching window to the classroom's services and lesson signals.
 * initScenario() creates the window and passes it the managers; checkInScenario() hands over the
 * course record and links the signals, and checkOutScenario() cuts those links and returns the
 * record. The links are kept in m_connections, so the window can stay in existence between lessons
 * without reacting to these signals. Apart from one slot on the scenario itself, the signals end
 * in the window.
 */
#include "kcscenariolistenerteach.h"

#include "ikcclassroommanager.h"
#include "ikceventhandler.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"
#include "kcscenarioids.h"
#include "kcscenariolistenerteachwindow.h"

#include <QDebug>

KcScenarioListenerTeach::KcScenarioListenerTeach(QObject* parent)
    : KcScenario(parent)
{
    m_scenarioID = QLatin1String(KcScenarioIds::ListenerTeach);
}

// The window lives for the whole run as the scenario does; nothing is deleted here.
KcScenarioListenerTeach::~KcScenarioListenerTeach() = default;

void KcScenarioListenerTeach::initScenario()
{
    // A second call changes nothing, so managers set on the scenario after the first call do not
    // reach the window from here.
    if (m_window)
        return;
    m_window = new KcScenarioListenerTeachWindow;
    m_window->setActionManager(m_actionManager);
    m_window->setClassRoomManager(m_classRoomManager);
    m_window->setDeviceManager(m_deviceManager);
    // Must come before setEventCenter(), which takes the network-state monitor from the network
    // manager to give it to the event centre.
    m_window->setNetWorkManager(m_netWorkManager);
    m_window->setConfigManager(m_configManager);
    m_window->setNetCommandsTransfor(m_netCommandsTransfor);
    m_window->setEventCenter(m_eventCenter);
    // Runs last because it builds the canvas link and gives it the event centre set just above.
    m_window->initWindow();
}

void KcScenarioListenerTeach::showScenario()
{
    if (m_window)
        m_window->showWindow();
}

void KcScenarioListenerTeach::hideScenario()
{
    if (m_window)
        m_window->hideWindow();
}

void KcScenarioListenerTeach::checkInScenario(QJsonObject json)
{
    m_property = json.value(QLatin1String("property")).toObject();
    // The record goes in before any signal is linked, because the window's slots compare uids with
    // the one in it.
    if (m_window)
        m_window->applyClassRecord(m_property);
    if (m_eventHandler)
        m_eventHandler->setCourseInfo(m_property);
    if (!m_window)
        return;

    // Signals are linked by their signature text, so the spelling here has to match the sender's
    // declaration letter for letter; the compiler does not check it.
    QObject* classroom = m_classRoomManager ? m_classRoomManager->getObject() : nullptr;
    connectBySignature(m_connections, classroom, SIGNAL(signalUserJoined(IKcUser*)), m_window,
                       SLOT(slotOnUserJoin(IKcUser*)));
    IKcUser* local = m_classRoomManager ? m_classRoomManager->getLocalUser() : nullptr;
    if (local)
        connectBySignature(m_connections, local->getObject(), SIGNAL(signalNetworkQuality(NetworkQuality)), m_window,
                           SLOT(slotUserNetworkQuality(NetworkQuality)));
    else
        qDebug() << "listener scenario: no local user yet; its network quality is not shown";

    QObject* handler = m_eventHandler ? m_eventHandler->getObject() : nullptr;
    // Each row is one link from the event handler. New strokes and eraser moves share a slot, and
    // the video switch is the one row received by the scenario.
    const struct
    {
        const char* signal;
        const QObject* receiver;
        const char* slot;
    } handlerConnections[] = {
            {SIGNAL(signalOnReceiveUserLeave(QJsonObject)), m_window, SLOT(slotOnUserLeave(QJsonObject))},
            {SIGNAL(signalOnReceiveSwitchRole(QJsonObject)), m_window, SLOT(slotOnRecevieSwitchRoleMsg(QJsonObject))},
            {SIGNAL(signlOnRecevieInteractive(QJsonObject)), m_window, SLOT(slotOnRecevieInteractiveMsg(QJsonObject))},
            {SIGNAL(signalOnReceiveClassOver(QJsonObject)), m_window, SLOT(slotOnRecevieClassOver(QJsonObject))},
            {SIGNAL(signalOnReceiveSwitchVideo(QJsonObject)), this, SLOT(slotOnReceiveSwitchVideo(QJsonObject))},
            {SIGNAL(signalOpenNetCanvas(QJsonObject)), m_window, SLOT(slotOnOpenNetCanvas(QJsonObject))},
            {SIGNAL(signalCloseNetCanvas(QJsonObject)), m_window, SLOT(slotOnCloseNetCanvas(QJsonObject))},
            {SIGNAL(signalCanvasClearAll(QJsonObject)), m_window, SLOT(slotOnClearCanvas(QJsonObject))},
            {SIGNAL(signalNetCanvasAllData(QJsonObject)), m_window, SLOT(slotUpdateNetCanvasData(QJsonObject))},
            {SIGNAL(signalOnRoateVisualizerVideo(QJsonObject)), m_window, SLOT(slotOnRoateVisualizerVideo(QJsonObject))},
            {SIGNAL(signalNetCanvasNewStroke(QJsonObject)), m_window, SLOT(slotCheckNetCanvas(QJsonObject))},
            {SIGNAL(signalNetCanvasEraser(QJsonObject)), m_window, SLOT(slotCheckNetCanvas(QJsonObject))},
    };
    for (const auto& connection : handlerConnections)
        connectBySignature(m_connections, handler, connection.signal, connection.receiver, connection.slot);

    // The login link sits in here too, so without a network manager neither state is followed.
    if (m_netWorkManager) {
        IKcNetWorkStateMonitor* monitor = m_netWorkManager->getNetWorkStateMonitor();
        connectBySignature(m_connections, monitor ? monitor->getObject() : nullptr, SIGNAL(sglNetWorkState(bool)),
                           m_window, SLOT(slotInternetStatusChanged(bool)));
        connectBySignature(m_connections, m_loginManager ? m_loginManager->getObject() : nullptr,
                           SIGNAL(sglLoginStateChanged(LoginState)), m_window,
                           SLOT(slotLoginStateChanged(LoginState)));
    }
}

QJsonObject KcScenarioListenerTeach::checkOutScenario()
{
    // Disconnecting by handle removes just the links made at check-in; the window's own inner
    // connections stay. The list is then emptied so that the next lesson starts with none.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    return m_property;
}

QWidget* KcScenarioListenerTeach::getScenarioMainWindow()
{
    return m_window;
}

void KcScenarioListenerTeach::receiveCommandLine(QJsonObject json)
{
    Q_UNUSED(json)
}
