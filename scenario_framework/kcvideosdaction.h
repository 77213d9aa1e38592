#pragma once

#include "kcparameteronlyaction.h"

class IKcScenarioManager;

// Triggered by the video settings' SD/HD choice; keeps its parameters only.
class KcVideoSDAction : public KcParameterOnlyAction
{
    Q_OBJECT

public:
    KcVideoSDAction(IKcScenarioManager* manager, QObject* parent);
    ~KcVideoSDAction() override;

private:
    IKcScenarioManager* m_scenarioManager = nullptr;
};
