#pragma once

#include "ikcscenariomanager.h"

#include <QJsonObject>
#include <QObject>

// STAND-IN until the scenario manager is built: the least the start-up needs. It keeps the
// services it is handed and records the start JSON; it creates no services, registers no
// actions and opens no scenario.
class KcScenarioManager : public QObject, public IKcScenarioManager
{
    Q_OBJECT
    Q_INTERFACES(IKcScenarioManager)
public:
    explicit KcScenarioManager(QObject* parent = nullptr);
    ~KcScenarioManager() override;

    QObject* getObject() override;
    void startScenario(QJsonObject json) override;
    void switchScenario(QJsonObject json) override;
    void receiveScenarioCommand(QJsonObject json) override;
    void setNetWorkManager(IKcNetWorkManager* manager) override;
    void setConfigManager(IKcConfigManager* manager) override;
    void setAndroidDevManager(IKcAndroidDevManager* manager) override;

    QJsonObject lastStartJson() const { return m_lastStartJson; }
    int startCount() const { return m_startCount; }

private:
    IKcNetWorkManager* m_networkManager = nullptr;
    IKcConfigManager* m_configManager = nullptr;
    IKcAndroidDevManager* m_androidDevManager = nullptr;
    QJsonObject m_lastStartJson;
    int m_startCount = 0;
};
