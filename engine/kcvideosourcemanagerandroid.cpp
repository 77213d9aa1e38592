/*
 * Turns scenario switches into commands for the linked device instead of driving sources on this
 * computer. switchScenario maps the requested name to one the device can send, looks up its stream
 * address in the source data and sends both over the link. switchSource and activate merely record
 * the scenario, which getCurrentScenario later returns. The link, the classroom manager and the
 * source data come in through setters, and each is checked for null before use.
 */
#include "kcvideosourcemanagerandroid.h"

#include "kcengineconstants.h"
#include "kceventmessage.h"

#include <ikcandroiddevmanager.h>
#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcvideosourcedata.h>

#include <QJsonObject>

using namespace KcEngineConstants;

KcVideoSourceManagerAndroid::KcVideoSourceManagerAndroid(QObject* parent)
    : QObject(parent)
{
}

QObject* KcVideoSourceManagerAndroid::getObject()
{
    return this;
}

IKcVideoSource* KcVideoSourceManagerAndroid::getCurrentSource()
{
    return m_sourceData ? m_sourceData->getSource(-1) : nullptr;
}

void KcVideoSourceManagerAndroid::switchSource(const QString& scenario, int, const QString&)
{
    m_currentScenario = scenario;
}

void KcVideoSourceManagerAndroid::switchScenario(const QString& requested)
{
    // The property lookup below uses the mapped name, not the requested one: a desktop request
    // looks up the recorded-broadcast property and sends that name as the type.
    QString scenario = requested;
    if (scenario == QLatin1String(kScenarioDefault)) {
        scenario = m_sourceData ? m_sourceData->getCurrentCamera() : QString();
    } else if (scenario == QLatin1String(kScenarioDesktop) || scenario == QLatin1String(kScenarioBooth)) {
        // The device sends its recorded-broadcast stream in place of a desktop or booth picture.
        scenario = QLatin1String(kScenarioRecordedBroadcast);
    }
    // Stays empty unless the scenario is marked isRtsp, so the command always carries a sourceinfo
    // field, if only a blank one.
    QString info;
    if (m_sourceData) {
        const QJsonObject property = m_sourceData->getScenarioProperty(scenario);
        if (property.value(QLatin1String("isRtsp")).toBool())
            info = property.value(QLatin1String("RtspUrl")).toString();
    }
    if (m_link)
        m_link->sendMessage(kcEventMessage(QLatin1String(kCmdSwitchVideoSource), {{"type", scenario}, {"sourceinfo", info}}));
}

int KcVideoSourceManagerAndroid::stopVideo()
{
    // Without a classroom manager there is no engine to stop, and the caller gets -1; otherwise it
    // gets the result of enableVideo.
    if (!m_classroom)
        return -1;
    IKcEngine* engine = m_classroom->getCurrentEngine();
    engine->stopPreview();
    return engine->enableVideo(false);
}

void KcVideoSourceManagerAndroid::setAndroidDevManager(IKcAndroidDevManager* link)
{
    m_link = link;
}

void KcVideoSourceManagerAndroid::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}

void KcVideoSourceManagerAndroid::setVideoSourceData(IKcVideoSourceData* data)
{
    m_sourceData = data;
}

QString KcVideoSourceManagerAndroid::getCurrentScenario()
{
    // The camera is asked only while no scenario has been recorded, and its answer is then kept.
    if (m_currentScenario.isEmpty() && m_sourceData)
        m_currentScenario = m_sourceData->getCurrentCamera();
    return m_currentScenario;
}

QStringList KcVideoSourceManagerAndroid::getScenarioList()
{
    return m_sourceData ? m_sourceData->getScenarioList() : QStringList();
}

void KcVideoSourceManagerAndroid::setNetworkState(bool online)
{
    m_online = online;
}

void KcVideoSourceManagerAndroid::activate(QString scenario, bool online)
{
    m_currentScenario = scenario;
    m_online = online;
}

QString KcVideoSourceManagerAndroid::deactivate()
{
    return m_currentScenario;
}
