/*
 * Start unmutes the local video and begins the engine's desktop capture, and stop ends that
 * capture. No device has to be found, so there is no disabled path, and source info is ignored:
 * reading it back gives an empty string.
 */
#include "kcsourcedesktop.h"

#include "kcengineconstants.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>

#include <QCoreApplication>
#include <QVariant>

KcSourceDesktop::KcSourceDesktop(QObject* parent)
    : QObject(parent)
{
}

QObject* KcSourceDesktop::getObject()
{
    return this;
}

int KcSourceDesktop::getType()
{
    return 2;
}

void KcSourceDesktop::setSourceInfo(QString)
{
}

QString KcSourceDesktop::getSourceInfo()
{
    return {};
}

void KcSourceDesktop::start()
{
    if (!m_classroom)
        return;
    QCoreApplication::instance()->setProperty(KcEngineConstants::kPropVideoSourceEnable, true);
    IKcEngine* engine = m_classroom->getCurrentEngine();
    engine->muteLocalVideo(false);
    engine->setLocalVideoCapture(true);
    engine->startDesktopCapture(false);
}

void KcSourceDesktop::stop()
{
    if (m_classroom)
        m_classroom->getCurrentEngine()->stopScreenCapture();
}

void KcSourceDesktop::deliverFrame(VideoFrame* frame)
{
    if (!m_classroom)
        return;
    // No streaming state is tracked, so each frame is reported as having a picture.
    const bool streaming = true;
    m_classroom->deliverVideoFrame(-1, frame, &streaming);
}

void KcSourceDesktop::setClassRoomManager(IKcClassRoomManager* manager)
{
    m_classroom = manager;
}
