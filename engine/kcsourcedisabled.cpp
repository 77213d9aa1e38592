/*
 * Reports the missing picture at once and leaves the mute to a single-shot timer that cancel can
 * still stop. The classroom is stored before the timer starts, because the timeout reads it.
 */
#include "kcsourcedisabled.h"

#include "kcengineconstants.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>

#include <QCoreApplication>
#include <QVariant>

KcSourceDisabled::KcSourceDisabled(QObject* source)
{
    m_muteTimer.setSingleShot(true);
    m_muteTimer.setInterval(KcEngineConstants::kDisabledSourceMuteDelayMs);
    // With the source as context the connection ends when the source does.
    QObject::connect(&m_muteTimer, &QTimer::timeout, source, [this] {
        if (m_classroom)
            m_classroom->getCurrentEngine()->muteLocalVideo(true);
    });
}

void KcSourceDisabled::enter(IKcClassRoomManager* classroom)
{
    m_classroom = classroom;
    const bool streaming = false;
    classroom->deliverVideoFrame(-1, nullptr, &streaming);
    m_muteTimer.start();
    QCoreApplication::instance()->setProperty(KcEngineConstants::kPropVideoSourceEnable, false);
}

void KcSourceDisabled::cancel()
{
    m_muteTimer.stop();
}
