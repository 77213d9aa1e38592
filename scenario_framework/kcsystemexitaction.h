#pragma once

#include "kcbasecustomaction.h"

class IKcAndroidDevManager;
class IKcNetWorkManager;
class IKcScenarioManager;

// Ends the program: notes that the classroom logged itself out, drops the companion-device link
// and tells the event loop to end with 0.
class KcSystemExitAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcSystemExitAction(IKcScenarioManager* manager, IKcNetWorkManager* network, IKcAndroidDevManager* companion,
                       QObject* parent);
    ~KcSystemExitAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    IKcScenarioManager* m_scenarioManager = nullptr;
    IKcNetWorkManager* m_network = nullptr;
    IKcAndroidDevManager* m_companion = nullptr;
};
