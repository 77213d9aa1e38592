/*
 * Ties the speaker teaching window to the life of the scenario: it creates the window, hands it
 * the managers, shows and hides it, and wires signals to it while a class is checked in.
 * initScenario has to run first, with the managers already set, since the other methods skip the
 * window while it is null. checkInScenario stores the class record and makes the connections;
 * checkOutScenario cuts them and returns that record.
 */
#include "kcscenariospeakerteach.h"

#include "ikcclassroommanager.h"
#include "ikceventhandler.h"
#include "ikcnetworkmanager.h"
#include "kcscenarioids.h"
#include "kcscenariospeakerteachwindow.h"

#include <QApplication>
#include <QDesktopWidget>

KcScenarioSpeakerTeach::KcScenarioSpeakerTeach(QObject* parent)
    : KcScenario(parent)
{
    m_scenarioID = QLatin1String(KcScenarioIds::SpeakerTeach);
}

// The window lives for the whole run as the scenario does; nothing is deleted here.
KcScenarioSpeakerTeach::~KcScenarioSpeakerTeach() = default;

void KcScenarioSpeakerTeach::initScenario()
{
    // A second call passes nothing on, so a manager set after the first one does not reach the
    // window from here.
    if (m_window)
        return;
    m_window = new KcScenarioSpeakerTeachWindow;
    m_window->setActionManager(m_actionManager);
    m_window->setClassRoomManager(m_classRoomManager);
    // The network manager goes in before the event centre, because the window's setEventCenter
    // takes the network-state monitor from it.
    m_window->setNetWorkManager(m_netWorkManager);
    m_window->setDeviceManager(m_deviceManager);
    m_window->setConfigManager(m_configManager);
    m_window->setEventCenter(m_eventCenter);
    // Comes last, as the panel built there is given the managers set above.
    m_window->initWindow();
}

void KcScenarioSpeakerTeach::showScenario()
{
    if (m_window)
        m_window->showWindow();
}

void KcScenarioSpeakerTeach::hideScenario()
{
    if (m_window)
        m_window->hideWindow();
}

void KcScenarioSpeakerTeach::checkInScenario(QJsonObject json)
{
    // A missing property reads as an empty object, which the window takes as a record without a
    // course.
    m_property = json.value(QLatin1String("property")).toObject();
    if (m_window)
        m_window->setClassData(m_property);
    if (m_eventHandler)
        m_eventHandler->setCourseInfo(m_property);
    if (!m_window)
        return;

    // The connections below are matched by signature text at run time, so the compiler does not
    // notice a renamed slot or a changed parameter type.
    QObject* handler = m_eventHandler ? m_eventHandler->getObject() : nullptr;
    connectBySignature(m_connections, handler, SIGNAL(signalOnReceiveUserHandUp(QJsonObject)), m_window,
                       SLOT(slotOnUserHandup(QJsonObject)));
    connectBySignature(m_connections, handler, SIGNAL(signalOnReceiveUserLeave(QJsonObject)), m_window,
                       SLOT(slotOnUserLeave(QJsonObject)));
    connectBySignature(m_connections, m_classRoomManager ? m_classRoomManager->getObject() : nullptr,
                       SIGNAL(signalUserJoined(IKcUser*)), m_window, SLOT(slotOnUserJoined(IKcUser*)));
    connectBySignature(m_connections, handler, SIGNAL(signalOnReceiveSwitchVideo(QJsonObject)), this,
                       SLOT(slotOnReceiveSwitchVideo(QJsonObject)));
    connectBySignature(m_connections, QApplication::desktop(), SIGNAL(screenCountChanged(int)), m_window,
                       SLOT(screenCountChanged(int)));
    if (m_netWorkManager) {
        IKcNetWorkStateMonitor* monitor = m_netWorkManager->getNetWorkStateMonitor();
        connectBySignature(m_connections, monitor ? monitor->getObject() : nullptr, SIGNAL(sglNetWorkState(bool)),
                           m_window, SLOT(slotInternetStatusChanged(bool)));
        connectBySignature(m_connections, m_loginManager ? m_loginManager->getObject() : nullptr,
                           SIGNAL(sglLoginStateChanged(LoginState)), m_window,
                           SLOT(slotLoginStateChanged(LoginState)));
    }
}

QJsonObject KcScenarioSpeakerTeach::checkOutScenario()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    // Emptied so that the next check-in does not collect its connections behind spent ones.
    m_connections.clear();
    return m_property;
}

// The speaker screen's windows are its own; none stands for the scenario.
QWidget* KcScenarioSpeakerTeach::getScenarioMainWindow()
{
    return nullptr;
}

void KcScenarioSpeakerTeach::receiveCommandLine(QJsonObject json)
{
    Q_UNUSED(json)
}
