/*
 * Stands in for the video-source manager with nothing but a scenario list, a current scenario and
 * a log of switches. The list is fixed at construction, whereas the current scenario follows both
 * switchScenario() and activate().
 */
#pragma once

#include "ikcvideosourcemanager.h"

#include <QObject>
#include <QStringList>

// The current video-source manager: offers the scenarios it is given, follows the current one
// and records the switches asked of it.
class RecordingVideoSourceManager : public QObject, public IKcVideoSourceManager
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoSourceManager)

public:
    explicit RecordingVideoSourceManager(const QStringList& scenarios = {}, const QString& current = {})
        : m_scenarios(scenarios)
        , m_current(current)
    {
    }

    QObject* getObject() override { return this; }
    IKcVideoSource* getCurrentSource() override { return nullptr; }
    void switchSource(const QString&, int, const QString&) override {}
    void switchScenario(const QString& scenario) override
    {
        // The scenario is not checked against the offered list, and repeating the current one is
        // logged again.
        m_switches.append(scenario);
        m_current = scenario;
    }
    int stopVideo() override { return 0; }
    void setAndroidDevManager(IKcAndroidDevManager*) override {}
    void setClassRoomManager(IKcClassRoomManager*) override {}
    void setVideoSourceData(IKcVideoSourceData*) override {}
    QString getCurrentScenario() override { return m_current; }
    QStringList getScenarioList() override { return m_scenarios; }
    void setNetworkState(bool) override {}
    // Changes the current scenario without an entry in switches(), so that list holds explicit
    // switches alone.
    void activate(QString scenario, bool) override { m_current = scenario; }
    // Reports the current scenario and leaves it set.
    QString deactivate() override { return m_current; }

    const QStringList& switches() const { return m_switches; }

private:
    QStringList m_scenarios;
    QString m_current;
    QStringList m_switches;
};
