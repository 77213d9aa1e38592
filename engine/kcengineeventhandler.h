#pragma once

#include "ikcengineeventhandler.h"
#include "kcengine_global.h"

#include <irtceventhandler.h>

#include <QJsonObject>
#include <QObject>

#include <mutex>

// Turns the RTC SDK's channel callbacks (on its callback thread) into event messages for the
// main program's event handler, device notifications for the device manager and the profile
// gate's reopening in the classroom manager.
class KCENGINE_EXPORT KcEngineEventHandler : public QObject,
                                             public IKcEngineEventHandler,
                                             public kcrtc::IRtcEngineEventHandler
{
    Q_OBJECT
    Q_INTERFACES(IKcEngineEventHandler)

public:
    KcEngineEventHandler() = default;

    // Waits for a callback that is using the old sink, so that the old sink may go once this
    // returns (the callbacks come on the SDK's thread).
    void setEventHandler(IKcEventHandler* sink) override;

    void onJoinChannelSuccess(const char* channel, kcrtc::UserId uid, int elapsed) override;
    void onRejoinChannelSuccess(const char* channel, kcrtc::UserId uid, int elapsed) override;
    void onLeaveChannel(const kcrtc::RtcStats& stats) override;
    void onUserJoined(kcrtc::UserId uid, int elapsed) override;
    void onUserOffline(kcrtc::UserId uid, kcrtc::UserOfflineReason reason) override;
    void onRtcStats(const kcrtc::RtcStats& stats) override;
    void onNetworkQuality(kcrtc::UserId uid, int txQuality, int rxQuality) override;
    void onAudioVolumeIndication(const kcrtc::AudioVolumeInfo* speakers, unsigned speakerCount,
                                 int totalVolume) override;
    void onAudioDeviceStateChanged(const char* deviceId, int deviceType, int deviceState) override;
    void onVideoSizeChanged(kcrtc::UserId uid, int width, int height, int rotation) override;

private:
    // The local classroom as the rejoin announces it to the course's group.
    static QJsonObject ownAnnouncement();
    // Runs use(sink) with the sink set, never while it is being replaced.
    template <typename Use>
    void withSink(Use&& use);

    // Recursive: a sink may replace itself from inside a callback.
    std::recursive_mutex m_sinkLock;
    IKcEventHandler* m_eventSink = nullptr;
};
