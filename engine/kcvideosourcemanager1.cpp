/*
 * Moves the picture from one video source to another and starts or stops the source in use.
 * switchScenario resolves a scenario name to a source type and its info, and switchSource then
 * stops the current source, makes the new one current and starts it. The current source is kept in
 * the source data, where getSource(-1) returns it; this class holds just the scenario name and the
 * network state. Until setVideoSourceData has been called, a switch records the scenario and
 * starts nothing.
 */
#include "kcvideosourcemanager1.h"

#include "kcenginelog.h"
#include "kcscenarioresolution.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcvideosource.h>
#include <ikcvideosourcedata.h>

#include <QJsonObject>

KcVideoSourceManager1::KcVideoSourceManager1(QObject* parent)
    : QObject(parent)
{
}

QObject* KcVideoSourceManager1::getObject()
{
    return this;
}

IKcVideoSource* KcVideoSourceManager1::getCurrentSource()
{
    return m_sourceData ? m_sourceData->getSource(-1) : nullptr;
}

void KcVideoSourceManager1::switchSource(const QString& scenario, int type, const QString& sourceInfo)
{
    m_currentScenario = scenario;
    if (!m_sourceData)
        return;
    // When the wanted source is already the current one, next and old are the same object: it is
    // stopped, given the new info and started again.
    IKcVideoSource* next = m_sourceData->getSource(type);
    if (IKcVideoSource* old = m_sourceData->getSource(-1))
        old->stop();
    m_sourceData->setCurrentSource(next);
    if (!next) {
        qCWarning(lcKcEngine) << "scenario" << scenario << "has no source to start";
        return;
    }
    next->setSourceInfo(sourceInfo);
    next->start();
}

void KcVideoSourceManager1::switchScenario(const QString& scenario)
{
    const KcScenarioResolution r = KcScenarioResolution::resolve(scenario, m_sourceData, true);
    switchSource(r.scenario, r.type, r.info);
}

int KcVideoSourceManager1::stopVideo()
{
    if (!m_classroom)
        return -1;
    IKcEngine* engine = m_classroom->getCurrentEngine();
    engine->stopPreview();
    return engine->enableVideo(false);
}

void KcVideoSourceManager1::setAndroidDevManager(IKcAndroidDevManager*)
{
}

void KcVideoSourceManager1::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}

void KcVideoSourceManager1::setVideoSourceData(IKcVideoSourceData* data)
{
    m_sourceData = data;
}

QString KcVideoSourceManager1::getCurrentScenario()
{
    // Filled from the current camera while empty, then kept: a later camera change does not show
    // until switchSource or activate stores a name.
    if (m_currentScenario.isEmpty() && m_sourceData)
        m_currentScenario = m_sourceData->getCurrentCamera();
    return m_currentScenario;
}

QStringList KcVideoSourceManager1::getScenarioList()
{
    return m_sourceData ? m_sourceData->getScenarioList() : QStringList();
}

void KcVideoSourceManager1::setNetworkState(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    IKcVideoSource* source = getCurrentSource();
    // Type 1 is the source that activate gives an RTSP address. The others keep running through a
    // network change.
    if (!source || source->getType() != 1)
        return;
    if (online)
        source->start();
    else
        source->stop();
}

void KcVideoSourceManager1::activate(QString scenario, bool online)
{
    m_online = online;
    m_currentScenario = scenario;
    IKcVideoSource* source = getCurrentSource();
    if (!source || !m_sourceData)
        return;
    const QJsonObject property = m_sourceData->getScenarioProperty(scenario);
    switch (source->getType()) {
    case 1:
        if (online) {
            source->setSourceInfo(property.value(QLatin1String("RtspUrl")).toString());
            source->start();
        }
        break;
    case 2:
        break;
    // Every type but 1 and 2 starts from its device id, whatever the network state.
    default:
        source->setSourceInfo(property.value(QLatin1String("DevID")).toString());
        source->start();
        break;
    }
}

QString KcVideoSourceManager1::deactivate()
{
    return m_currentScenario;
}
