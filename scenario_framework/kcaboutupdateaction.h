#pragma once

#include "kcparameteronlyaction.h"

class IKcScenarioManager;

// Triggered by the about page's update check; keeps its parameters only.
class KcAboutUpdateAction : public KcParameterOnlyAction
{
    Q_OBJECT

public:
    KcAboutUpdateAction(IKcScenarioManager* manager, QObject* parent);
    ~KcAboutUpdateAction() override;

private:
    IKcScenarioManager* m_scenarioManager = nullptr;
};
