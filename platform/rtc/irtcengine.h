#pragma once

#include "kcrtc_global.h"
#include "kcrtctypes.h"

namespace kcrtc {

class IExternalVideoSource;

// The real-time audio/video engine: one channel at a time, the local camera or an external
// source, remote users' pictures through the frame observer, and private parameters.
// Operations are called from one thread (the application's); callbacks come from the engine's
// callback thread and pictures from its video thread.
class IRtcEngine
{
public:
    virtual int initialize(const RtcEngineContext& context) = 0;
    // Stops the engine's threads and deletes it; no callback runs after it returns.
    virtual void release(bool sync = false) = 0;
    // Hands out a sub-interface (IAudioDeviceManager, IVideoDeviceManager, IRtcParameter,
    // IMediaEngine) that the caller releases.
    virtual int queryInterface(InterfaceId id, void** inter) = 0;
    virtual int setChannelProfile(ChannelProfile profile) = 0;
    virtual int setClientRole(ClientRole role) = 0;
    // uid 0 lets the engine choose one; success arrives as onJoinChannelSuccess.
    virtual int joinChannel(const char* token, const char* channelId, const char* info, UserId uid) = 0;
    virtual int leaveChannel() = 0;
    virtual int enableAudio() = 0;
    virtual int disableAudio() = 0;
    virtual int enableVideo() = 0;
    virtual int disableVideo() = 0;
    // The older numbered profiles (33: 640x360@30, 50: 1280x720@15, 60: 1920x1080@15, ...).
    virtual int setVideoProfile(int profile, bool swapWidthAndHeight) = 0;
    virtual int setVideoEncoderConfiguration(const VideoEncoderConfiguration& config) = 0;
    virtual int setupLocalVideo(const VideoCanvas& canvas) = 0;
    virtual int setupRemoteVideo(const VideoCanvas& canvas) = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    // Stops and restarts the audio devices (recording and playback).
    virtual int pauseAudio() = 0;
    virtual int resumeAudio() = 0;
    // The network probe before a join reports onLastmileQuality every 2 s while enabled.
    virtual int enableLastmileTest() = 0;
    virtual int disableLastmileTest() = 0;
    virtual int startScreenCapture(WindowId window, int captureFreq, const Rect* region, int bitrate) = 0;
    virtual int stopScreenCapture() = 0;
    // mode 0: the camera (source ignored); otherwise the source's pictures replace the camera.
    virtual int setExternalVideoSource(int mode, IExternalVideoSource* source) = 0;
    virtual int createDataStream(int* streamId, bool reliable, bool ordered) = 0;
    virtual int sendStreamMessage(int streamId, const char* data, size_t length) = 0;
    virtual int setVideoCompositingLayout(const VideoCompositingLayout& layout) = 0;
    virtual int configPublisher(const PublisherConfiguration& config) = 0;
    // An engine option and its three values, kept as given.
    virtual int setEngineOption(int option, int value1, int value2, int value3) = 0;

protected:
    virtual ~IRtcEngine() = default;
};

// A new engine; call initialize before anything else.
KCRTC_EXPORT IRtcEngine* createRtcEngine();

} // namespace kcrtc
