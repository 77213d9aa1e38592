/*
 * Hands pictures to the classroom from within the SDK's callbacks. Both forwarding callbacks ask
 * the factory for the manager each time and skip delivery when there is none. They share one lock,
 * so a slow receiver of the local picture also holds up the remote ones.
 */
#include "kcextendvideoframeobserver.h"

#include "kcenginefactory.h"

#include <ikcclassroommanager.h>
#include <ikcvideosource.h>
#include <ikcvideosourcemanager.h>

bool KcExtendVideoFrameObserver::onCaptureVideoFrame(VideoFrame&)
{
    return true;
}

bool KcExtendVideoFrameObserver::onPreEncodeVideoFrame(VideoFrame& frame)
{
    QMutexLocker lock(&m_lock);
    IKcClassRoomManager* manager = KcEngineFactory::classroomManager();
    IKcVideoSourceManager* sources = manager ? manager->getVideoSourceManager() : nullptr;
    if (IKcVideoSource* source = sources ? sources->getCurrentSource() : nullptr)
        source->deliverFrame(&frame);
    return true;
}

bool KcExtendVideoFrameObserver::onRenderVideoFrame(kcrtc::UserId uid, VideoFrame& frame)
{
    QMutexLocker lock(&m_lock);
    if (IKcClassRoomManager* manager = KcEngineFactory::classroomManager()) {
        // The manager gets a pointer to this local, which is valid only during the call.
        const bool isNormalData = true;
        manager->deliverVideoFrame(int(uid), &frame, &isNormalData);
    }
    return true;
}
