#include "kcsourcedisabled.h"

#include "kcengineconstants.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>

#include <QCoreApplication>
#include <QTimer>
#include <QVariant>

void kcSourceDisabled(QObject* source, IKcClassRoomManager* classroom)
{
    const bool streaming = false;
    classroom->deliverVideoFrame(-1, nullptr, &streaming);
    QTimer::singleShot(KcEngineConstants::kDisabledSourceMuteDelayMs, source,
                       [classroom] { classroom->getCurrentEngine()->muteLocalVideo(true); });
    QCoreApplication::instance()->setProperty(KcEngineConstants::kPropVideoSourceEnable, false);
}
