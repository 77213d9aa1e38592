/*
 * Start looks the stored camera id up in the device map and either points the engine at that
 * camera or takes the disabled path. The outcome is kept in an atomic flag, which deliverFrame
 * passes on with each frame. The id has to be set before start, which is where it is used, and
 * without a classroom start and deliverFrame return at once.
 */
#include "kcsourcecamera.h"

#include "kcengineconstants.h"
#include "kcenginefactory.h"
#include "kcsourcedisabled.h"

#include <ikcclassroommanager.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <ikcengine.h>

#include <QCoreApplication>
#include <QVariant>

KcSourceCamera::KcSourceCamera(QObject* parent)
    : QObject(parent)
{
}

QObject* KcSourceCamera::getObject()
{
    return this;
}

int KcSourceCamera::getType()
{
    return 0;
}

void KcSourceCamera::setSourceInfo(QString info)
{
    m_cameraId = info;
}

QString KcSourceCamera::getSourceInfo()
{
    return m_cameraId;
}

void KcSourceCamera::start()
{
    if (!m_classroom)
        return;
    m_disabled.cancel();
    IKcDeviceCamera* camera = KcEngineFactory::createDeviceManger(nullptr)->getCamera();
    QMap<QString, int> cameras;
    camera->getDeviceMap(cameras);
    if (!cameras.contains(m_cameraId)) {
        m_streaming = false;
        m_disabled.enter(m_classroom);
        return;
    }
    QCoreApplication::instance()->setProperty(KcEngineConstants::kPropVideoSourceEnable, true);
    IKcEngine* engine = m_classroom->getCurrentEngine();
    // The map gives the index for the id, so the engine is told the index and the device layer the
    // id.
    engine->setCameraIndex(true, cameras.value(m_cameraId));
    camera->switchVideoSource(m_cameraId, QString());
    // Null replaces an external source that another source may have registered.
    engine->setExternalVideoSource(0, nullptr);
    engine->muteLocalVideo(false);
    engine->startPreview();
    engine->enableVideo(true);
    m_streaming = true;
}

void KcSourceCamera::stop()
{
    m_disabled.cancel();
    m_streaming = false;
}

void KcSourceCamera::deliverFrame(VideoFrame* frame)
{
    if (!m_classroom)
        return;
    // Copied to a plain bool because the call takes an address, which the atomic cannot supply.
    const bool streaming = m_streaming.load();
    m_classroom->deliverVideoFrame(-1, frame, &streaming);
}

void KcSourceCamera::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}
