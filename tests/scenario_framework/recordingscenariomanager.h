/*
 * Keeps the JSON messages passed to switchScenario() in order of arrival, so a test can check how
 * many switches were asked for and what they carried.
 */
#pragma once

#include "ikcscenariomanager.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

// Records the switch messages the switch actions hand over.
class RecordingScenarioManager : public QObject, public IKcScenarioManager
{
    Q_OBJECT
    Q_INTERFACES(IKcScenarioManager)

public:
    QObject* getObject() override { return this; }
    void startScenario(QJsonObject json) override { m_started.append(json); }
    void switchScenario(QJsonObject json) override { m_switches.append(json); }
    // Takes the same path as a start, so a received command lands in m_started and does not show
    // up in switches().
    void receiveScenarioCommand(QJsonObject json) override { startScenario(json); }
    void setNetWorkManager(IKcNetWorkManager*) override {}
    void setConfigManager(IKcConfigManager*) override {}
    void setAndroidDevManager(IKcAndroidDevManager*) override {}

    const QList<QJsonObject>& switches() const { return m_switches; }

private:
    QList<QJsonObject> m_switches;
    QList<QJsonObject> m_started;
};
