/*
 * Receiving side of the engine's reports, covering channel, users, network quality, devices,
 * stream messages and errors. A handler overrides just the callbacks it needs, as the empty bodies
 * only silence unused-parameter warnings. Since the calls arrive on the engine's thread, an
 * override must guard state it shares with the application's thread or pass the work over.
 */
#pragma once

#include "kcrtctypes.h"

namespace kcrtc {

// What the engine reports about the channel and the devices. Every callback runs on the
// engine's callback thread; the default implementations do nothing.
class IRtcEngineEventHandler
{
public:
    // Public, so a handler can be deleted through this base.
    virtual ~IRtcEngineEventHandler() = default;
    virtual void onJoinChannelSuccess(const char* channel, UserId uid, int elapsed) { (void)channel; (void)uid; (void)elapsed; }
    virtual void onRejoinChannelSuccess(const char* channel, UserId uid, int elapsed) { (void)channel; (void)uid; (void)elapsed; }
    virtual void onLeaveChannel(const RtcStats& stats) { (void)stats; }
    virtual void onUserJoined(UserId uid, int elapsed) { (void)uid; (void)elapsed; }
    virtual void onUserOffline(UserId uid, UserOfflineReason reason) { (void)uid; (void)reason; }
    virtual void onRtcStats(const RtcStats& stats) { (void)stats; }
    // uid 0 is the local user.
    virtual void onNetworkQuality(UserId uid, int txQuality, int rxQuality) { (void)uid; (void)txQuality; (void)rxQuality; }
    virtual void onLastmileQuality(int quality) { (void)quality; }
    // speakers is a bare pointer; speakerCount is the only bound on reading it.
    virtual void onAudioVolumeIndication(const AudioVolumeInfo* speakers, unsigned speakerCount, int totalVolume)
    {
        (void)speakers; (void)speakerCount; (void)totalVolume;
    }
    virtual void onAudioDeviceStateChanged(const char* deviceId, int deviceType, int deviceState)
    {
        (void)deviceId; (void)deviceType; (void)deviceState;
    }
    virtual void onVideoDeviceStateChanged(const char* deviceId, int deviceType, int deviceState)
    {
        (void)deviceId; (void)deviceType; (void)deviceState;
    }
    // uid 0 is the local user.
    virtual void onVideoSizeChanged(UserId uid, int width, int height, int rotation)
    {
        (void)uid; (void)width; (void)height; (void)rotation;
    }
    // The payload's size is length; do not count on a closing NUL in data.
    virtual void onStreamMessage(UserId uid, int streamId, const char* data, size_t length)
    {
        (void)uid; (void)streamId; (void)data; (void)length;
    }
    virtual void onError(int error, const char* message) { (void)error; (void)message; }
};

} // namespace kcrtc
