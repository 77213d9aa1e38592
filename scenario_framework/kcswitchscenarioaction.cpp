/*
 * Turns a trigger into a switch message for the scenario manager, with the action's id as the
 * target screen.
 */
#include "kcswitchscenarioaction.h"

#include "ikcscenariomanager.h"
#include "kcscenarioids.h"

KcSwitchScenarioAction::KcSwitchScenarioAction(IKcScenarioManager* manager, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_scenarioManager(manager)
{
    // slotTriggered is overloaded, so QOverload must pick the bool version that matches the
    // signal.
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcSwitchScenarioAction::slotTriggered));
}

KcSwitchScenarioAction::~KcSwitchScenarioAction() = default;

void KcSwitchScenarioAction::triggerAction(const QJsonObject& info)
{
    // Must come before the slot, which puts the stored parameters into the message;
    // triggerAction() without arguments sends those already stored.
    replacePropertyInfo(info);
    slotTriggered();
}

void KcSwitchScenarioAction::triggerAction()
{
    slotTriggered();
}

void KcSwitchScenarioAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcSwitchScenarioAction::slotTriggered()
{
    // Without a manager the trigger is dropped silently.
    if (!m_scenarioManager)
        return;
    QJsonObject json;
    json.insert(QStringLiteral("eventid"), QLatin1String(KcScenarioIds::ShowEvent));
    json.insert(QStringLiteral("from"), QLatin1String(KcAppIds::PlexRoom));
    json.insert(QStringLiteral("scenario"), id());
    json.insert(QStringLiteral("property"), propertyInfo());
    m_scenarioManager->switchScenario(json);
}
