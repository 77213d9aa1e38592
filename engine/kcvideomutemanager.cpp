/*
 * Stands in for normal source switching while the local video is muted: it follows the chosen
 * scenario and starts sources with empty info, but lets the desktop (type 2) go out unmuted. The
 * classroom and the source data must be set first; until then switches only record the scenario.
 * The current source lives in the shared source data, not here.
 */
#include "kcvideomutemanager.h"

#include "kcscenarioresolution.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcvideosource.h>
#include <ikcvideosourcedata.h>

KcVideoMuteManager::KcVideoMuteManager(QObject* parent)
    : QObject(parent)
{
}

QObject* KcVideoMuteManager::getObject()
{
    return this;
}

IKcVideoSource* KcVideoMuteManager::getCurrentSource()
{
    // -1 is no source type, so getSource returns the current source instead of creating one.
    return m_sourceData ? m_sourceData->getSource(-1) : nullptr;
}

void KcVideoMuteManager::switchSource(const QString& scenario, int type, const QString&)
{
    // Recorded before the check, so deactivate can return the scenario even when nothing could be
    // switched.
    m_currentScenario = scenario;
    if (!m_sourceData || !m_classroom)
        return;
    IKcVideoSource* next = m_sourceData->getSource(type);
    IKcEngine* engine = m_classroom->getCurrentEngine();
    IKcVideoSource* current = m_sourceData->getSource(-1);
    // Runs before the current source is replaced, and also when the desktop is chosen again, which
    // then stops and starts anew.
    if (current && current->getType() == 2)
        engine->stopScreenCapture();
    m_sourceData->setCurrentSource(next);
    const bool desktop = next && next->getType() == 2;
    // Type 2 passes false and unmutes; any other type, or no source at all, mutes.
    engine->muteLocalVideo(!desktop);
    if (!next)
        return;
    next->setSourceInfo(QString()); // disabled state: no device, no address
    next->start();
}

void KcVideoMuteManager::switchScenario(const QString& scenario)
{
    const KcScenarioResolution r = KcScenarioResolution::resolve(scenario, m_sourceData, false);
    switchSource(r.scenario, r.type, r.info);
}

int KcVideoMuteManager::stopVideo()
{
    return 0;
}

void KcVideoMuteManager::setAndroidDevManager(IKcAndroidDevManager*)
{
}

void KcVideoMuteManager::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}

void KcVideoMuteManager::setVideoSourceData(IKcVideoSourceData* data)
{
    m_sourceData = data;
}

QString KcVideoMuteManager::getCurrentScenario()
{
    return m_currentScenario;
}

QStringList KcVideoMuteManager::getScenarioList()
{
    return m_sourceData ? m_sourceData->getScenarioList() : QStringList();
}

void KcVideoMuteManager::setNetworkState(bool)
{
}

void KcVideoMuteManager::activate(QString scenario, bool)
{
    m_currentScenario = scenario;
    IKcVideoSource* source = getCurrentSource();
    // The source already running is taken over, whatever the scenario says; a desktop carries on
    // unmuted and is not restarted.
    if (!source || source->getType() == 2 || !m_classroom)
        return;
    m_classroom->getCurrentEngine()->muteLocalVideo(true);
    source->setSourceInfo(QString());
    source->start();
}

// Unmutes but restarts no source; the returned scenario tells the caller what was last chosen.
QString KcVideoMuteManager::deactivate()
{
    if (m_classroom)
        m_classroom->getCurrentEngine()->muteLocalVideo(false);
    return m_currentScenario;
}
