#pragma once

#include "kcengine_global.h"

#include <ivideoframeobserver.h>

#include <QMutex>
#include <QObject>

#include <atomic>

class IKcEventHandler;

// Routes the SDK's pictures: the local picture to the current video source (which may rewrite
// it before it is encoded), each remote picture to the classroom manager and so to its user.
// One lock serialises its callbacks.
class KCENGINE_EXPORT KcExtendVideoFrameObserver : public QObject, public kcrtc::IVideoFrameObserver
{
    Q_OBJECT

public:
    KcExtendVideoFrameObserver() = default;

    void setEventHandler(IKcEventHandler* sink) { m_eventSink.store(sink); }

    bool onCaptureVideoFrame(VideoFrame& frame) override;
    bool onPreEncodeVideoFrame(VideoFrame& frame) override;
    bool onRenderVideoFrame(kcrtc::UserId uid, VideoFrame& frame) override;

private:
    QMutex m_lock;
    std::atomic<IKcEventHandler*> m_eventSink {nullptr};
};
