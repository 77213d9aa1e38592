#pragma once

#include "kcbasecustomaction.h"

class IKcScenarioManager;

// Asks the scenario manager to show the screen named by the action's id, carrying the
// parameters as the switch message's "property".
class KcSwitchScenarioAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcSwitchScenarioAction(IKcScenarioManager* manager, QObject* parent);
    ~KcSwitchScenarioAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    IKcScenarioManager* m_scenarioManager = nullptr;
};
