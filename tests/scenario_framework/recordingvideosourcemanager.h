/*
 * Notes the scenario names passed to switchScenario() and answers the current scenario from that
 * same list, so history and reported state cannot drift apart.
 */
#pragma once

#include "ikcvideosourcemanager.h"

#include <QObject>
#include <QStringList>

// Records the video-source switches asked of the current source manager.
class RecordingVideoSourceManager : public QObject, public IKcVideoSourceManager
{
    Q_OBJECT
    Q_INTERFACES(IKcVideoSourceManager)

public:
    QObject* getObject() override { return this; }
    IKcVideoSource* getCurrentSource() override { return nullptr; }
    void switchSource(const QString&, int, const QString&) override {}
    void switchScenario(const QString& scenario) override { m_switches.append(scenario); }
    int stopVideo() override { return 0; }
    void setAndroidDevManager(IKcAndroidDevManager*) override {}
    void setClassRoomManager(IKcClassRoomManager*) override {}
    void setVideoSourceData(IKcVideoSourceData*) override {}
    // On an empty list the index is -1, for which value() returns an empty string where at() would
    // assert.
    QString getCurrentScenario() override { return m_switches.value(m_switches.size() - 1); }
    QStringList getScenarioList() override { return QStringList(); }
    void setNetworkState(bool) override {}
    void activate(QString, bool) override {}
    // The name stays in the list, so getCurrentScenario() gives the same answer afterwards.
    QString deactivate() override { return getCurrentScenario(); }

    const QStringList& switches() const { return m_switches; }

private:
    QStringList m_switches;
};
