/*
 * Ends the program in a fixed order: log-out note, device disconnect, then the end of the event
 * loop.
 */
#include "kcsystemexitaction.h"

#include "ikcandroiddevmanager.h"
#include "ikcnetworkmanager.h"
#include "kcapplicationactionsconstants.h"

#include <QCoreApplication>
#include <QDebug>

KcSystemExitAction::KcSystemExitAction(IKcScenarioManager* manager, IKcNetWorkManager* network,
                                       IKcAndroidDevManager* companion, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_scenarioManager(manager)
    , m_network(network)
    , m_companion(companion)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcSystemExitAction::slotTriggered));
}

KcSystemExitAction::~KcSystemExitAction() = default;

void KcSystemExitAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcSystemExitAction::triggerAction()
{
    slotTriggered();
}

void KcSystemExitAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcSystemExitAction::slotTriggered()
{
    // The login manager is fetched at trigger time, and a null network or login manager just skips
    // the note. Writing it first means it is already set while the disconnect below may block.
    if (IKcLoginManager* login = m_network ? m_network->getLoginManager() : nullptr)
        login->setValue(QLatin1String(KcAppActions::LogOutSelfKey), QLatin1String(KcAppActions::LogOutSelfValue));
    // May block until the device has closed its end of the link.
    if (m_companion)
        m_companion->disconnectDevice();
    // Only tells the event loop to return, so this call comes back and the log line below still
    // runs. Without a running loop it has no effect.
    QCoreApplication::exit(0);
    qDebug() << "QApplication::exit(0)";
}
