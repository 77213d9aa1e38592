/*
 * Drives the home window through the stages of a scenario. initScenario creates the window and
 * hands over the managers held at that moment, so these have to be set before it; a manager set
 * later does not reach the window from here. Check-in passes on the property values and connects
 * the login and network signals, and check-out disconnects them. Showing and hiding do nothing
 * until the window exists.
 */
#include "kcscenariomain.h"

#include "ikcnetworkmanager.h"
#include "kcclassroomhomewgt.h"
#include "kcscenarioids.h"


KcScenarioMain::KcScenarioMain(QObject* parent)
    : KcScenario(parent)
{
    m_scenarioID = QLatin1String(KcScenarioIds::Main);
}

// The window lives for the whole run as the scenario does; nothing is deleted here.
KcScenarioMain::~KcScenarioMain() = default;

void KcScenarioMain::initScenario()
{
    // A repeated call keeps the existing window and its managers.
    if (m_homeWindow)
        return;
    m_homeWindow = new KcClassRoomHomeWgt;
    m_homeWindow->setClassRoomManager(m_classRoomManager);
    m_homeWindow->setActionManager(m_actionManager);
    m_homeWindow->setNetWorkManager(m_netWorkManager);
    m_homeWindow->setConfigManager(m_configManager);
    m_homeWindow->setDeviceManager(m_deviceManager);
    // Runs last, so the window already has its managers when it builds itself.
    m_homeWindow->initWidget();
}

void KcScenarioMain::showScenario()
{
    if (m_homeWindow)
        m_homeWindow->showHome();
}

void KcScenarioMain::hideScenario()
{
    if (m_homeWindow)
        m_homeWindow->hideHome();
}

void KcScenarioMain::checkInScenario(QJsonObject json)
{
    // A missing or non-object "property" gives an empty object, which replaces the values of the
    // previous check-in. The values are kept even when there is no window yet.
    m_property = json.value(QLatin1String("property")).toObject();
    if (!m_homeWindow)
        return;
    m_homeWindow->setHomeProperty(m_property);
    if (!m_netWorkManager)
        return;
    // The connection goes by signature text, because the manager is known only through its
    // interface and its QObject. The parameter lists in SIGNAL and SLOT have to match the
    // declarations.
    if (m_homeLoginManager)
        connectBySignature(m_connections, m_homeLoginManager->getObject(), SIGNAL(sglLoginStateChanged(LoginState)),
                           m_homeWindow, SLOT(slotLoginStateChanged(LoginState)));
    if (IKcNetWorkStateMonitor* monitor = m_netWorkManager->getNetWorkStateMonitor())
        connectBySignature(m_connections, monitor->getObject(), SIGNAL(sglNetWorkState(bool)), this,
                           SLOT(slotInternetStatusChanged(bool)));
}

QJsonObject KcScenarioMain::checkOutScenario()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    // Emptied so that the next check-in starts without stale handles.
    m_connections.clear();
    return QJsonObject();
}

void KcScenarioMain::setNetWorkManager(IKcNetWorkManager* manager)
{
    m_netWorkManager = manager;
    // Refreshed together with the network manager; a null manager clears both, and check-in then
    // connects nothing.
    m_homeLoginManager = manager ? manager->getLoginManager() : nullptr;
}

QWidget* KcScenarioMain::getScenarioMainWindow()
{
    return m_homeWindow;
}

void KcScenarioMain::receiveCommandLine(QJsonObject json)
{
    // Command lines have no effect on this scenario.
    Q_UNUSED(json)
}

void KcScenarioMain::slotInternetStatusChanged(bool bStatus)
{
    if (m_homeWindow)
        m_homeWindow->setNetworkState(bStatus);
}
