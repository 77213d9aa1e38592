#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <QtPlugin>

class QObject;
class IKcEventHandler;
class IKcAndroidDevManager;
class IKcDeviceManger;

namespace kcrtc {
class IRtcEngine;
class IExternalVideoSource;
} // namespace kcrtc

// The classroom's real-time audio/video engine: the RTC SDK engine (KcEngine) or the engine that
// forwards every operation to a companion device (KcEngineForAndroid). Results: 0 success, the
// SDK's negative codes, -1 without an SDK engine, -7 without the SDK's parameter interface.
class IKcEngine
{
public:
    virtual ~IKcEngine() = default;
    virtual kcrtc::IRtcEngine* getRtcEngine() = 0;
    virtual QObject* getObject() = 0;
    virtual int setEngineOption(const int& a, const int& b, const int& c, const int& d) = 0;
    // 33: 640x360 at 30 fps; 60, 62: 1920x1080 at 24 fps (HD); other: 1280x720 at 24 fps.
    virtual int setVideoProfile(const int& profile) = 0;
    virtual bool isHD() = 0;
    virtual int enableVideo(const bool& on) = 0;
    virtual int setLocalVideoCapture(const bool& on) = 0;
    virtual int setAudioDevicesEnabled(const bool& on) = 0;
    virtual int setClientRole(bool isBroadcaster) = 0;
    virtual void initialize() = 0;
    virtual int setLocalRender(const bool& on) = 0;
    virtual int stopPreview() = 0;
    virtual int setEventHandler(IKcEventHandler* sink) = 0;
    virtual int setAndroidDevManager(IKcAndroidDevManager* link) = 0;
    virtual int setDeviceManager(IKcDeviceManger* manager) = 0;
    virtual bool setupLocalView(WId view) = 0;
    virtual bool setupRemoteView(WId view, const unsigned& uid) = 0;
    virtual bool startPreview() = 0;
    virtual int joinChannel(const QString& channel, const int& uid, const QString& info) = 0;
    virtual int leaveChannel() = 0;
    virtual bool sendStreamMessage(const QString& text) = 0;
    virtual bool enableAudio(const bool& on) = 0;
    virtual bool startScreenShare(const QString& courseId, const int& uid, const int& sid, int reserved1,
                                  int reserved2, const QRect& region, const bool& reserved3,
                                  int reserved4) = 0;
    virtual int stopScreenShare(const bool& broadcast) = 0;
    virtual int muteLocalAudio(bool mute) = 0;
    virtual int muteAllRemoteAudio(bool mute) = 0;
    virtual int muteRemoteAudio(const unsigned& uid, bool mute) = 0;
    virtual int muteLocalVideo(bool mute) = 0;
    virtual int muteAllRemoteVideo(bool mute) = 0;
    virtual int muteRemoteVideo(const unsigned& uid, bool mute) = 0;
    virtual int setRemoteVideoStreamType(const unsigned& uid, int stream) = 0;
    virtual int setLowStreamParameter(int which) = 0;
    virtual int setRenderMode(const int& mode, const bool& isLocal, const unsigned& uid) = 0;
    virtual int setCameraIndex(const bool& useIndex, const int& index) = 0;
    virtual int registerVideoFrameObserver() = 0;
    virtual int unregisterVideoFrameObserver() = 0;
    virtual int prepareScreenShareSession(const bool& hd) = 0;
    // The four values are not used.
    virtual int startScreenCapture(const int& window, const int& captureFreq, const int& bitrate,
                                   const bool& hd) = 0;
    virtual int startDesktopCapture(const bool& force) = 0;
    virtual int stopScreenCapture() = 0;
    virtual int startLivePush(const QString& url, const int& uid1, const int& uid2) = 0;
    virtual int setLoopbackRecording(const bool& on) = 0;
    // Deletes the engine.
    virtual void release() = 0;
    virtual int userInteractive(const int& uid, bool start) = 0;
    virtual QJsonObject getVideoDeviceInfo() = 0;
    virtual QJsonObject getAudioDeviceInfo() = 0;
    virtual QJsonObject getMicDeviceInfo() = 0;
    virtual int switchVideoSource(const QString& sourceInfo, const QString& type) = 0;
    virtual bool setAudioDeviceId(const QString& id) = 0;
    virtual bool setMicDeviceId(const QString& id) = 0;
    virtual bool setMicVolume(const int& volume) = 0;
    virtual bool setChannelProfile() = 0;
    // mode 2 with a new external source (the SDK owns it from then on); 0 with null: the camera again.
    virtual bool setExternalVideoSource(int mode, kcrtc::IExternalVideoSource* source) = 0;
};

#define IKcEngine_iid "com.zqt.PlexRoom.IKcEngine/1.0"
Q_DECLARE_INTERFACE(IKcEngine, IKcEngine_iid)
