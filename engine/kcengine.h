#pragma once

#include "kcengine_global.h"

#include <ikcengine.h>

#include <QObject>

#include <functional>
#include <memory>

namespace kcrtc {
class IRtcParameter;
}
class KcEngineEventHandler;
class KcExtendVideoFrameObserver;
class KcScreenShareLauncher;

// The classroom's real-time audio/video engine over the RTC SDK: creates and configures the SDK
// engine once, joins and leaves the course's channel, and carries roles, profiles, views, mute
// states and most settings to the SDK, many of them as private parameters.
class KCENGINE_EXPORT KcEngine : public QObject, public IKcEngine
{
    Q_OBJECT
    Q_INTERFACES(IKcEngine)

public:
    KcEngine();
    ~KcEngine() override;

    kcrtc::IRtcEngine* getRtcEngine() override;
    QObject* getObject() override;
    int setEngineOption(const int& a, const int& b, const int& c, const int& d) override;
    int setVideoProfile(const int& profile) override;
    bool isHD() override;
    int enableVideo(const bool& on) override;
    int setLocalVideoCapture(const bool& on) override;
    int setAudioDevicesEnabled(const bool& on) override;
    int setClientRole(bool isBroadcaster) override;
    void initialize() override;
    int setLocalRender(const bool& on) override;
    int stopPreview() override;
    int setEventHandler(IKcEventHandler* sink) override;
    int setAndroidDevManager(IKcAndroidDevManager* link) override;
    int setDeviceManager(IKcDeviceManger* manager) override;
    bool setupLocalView(WId view) override;
    bool setupRemoteView(WId view, const unsigned& uid) override;
    bool startPreview() override;
    int joinChannel(const QString& channel, const int& uid, const QString& info) override;
    int leaveChannel() override;
    bool sendStreamMessage(const QString& text) override;
    bool enableAudio(const bool& on) override;
    bool startScreenShare(const QString& courseId, const int& uid, const int& sid, int reserved1, int reserved2,
                          const QRect& region, const bool& reserved3, int reserved4) override;
    int stopScreenShare(const bool& broadcast) override;
    int muteLocalAudio(bool mute) override;
    int muteAllRemoteAudio(bool mute) override;
    int muteRemoteAudio(const unsigned& uid, bool mute) override;
    int muteLocalVideo(bool mute) override;
    int muteAllRemoteVideo(bool mute) override;
    int muteRemoteVideo(const unsigned& uid, bool mute) override;
    int setRemoteVideoStreamType(const unsigned& uid, int stream) override;
    int setLowStreamParameter(int which) override;
    int setRenderMode(const int& mode, const bool& isLocal, const unsigned& uid) override;
    int setCameraIndex(const bool& useIndex, const int& index) override;
    int registerVideoFrameObserver() override;
    int unregisterVideoFrameObserver() override;
    int prepareScreenShareSession(const bool& hd) override;
    int startScreenCapture(const int& window, const int& captureFreq, const int& bitrate, const bool& hd) override;
    int startDesktopCapture(const bool& force) override;
    int stopScreenCapture() override;
    int startLivePush(const QString& url, const int& uid1, const int& uid2) override;
    int setLoopbackRecording(const bool& on) override;
    void release() override;
    int userInteractive(const int& uid, bool start) override;
    QJsonObject getVideoDeviceInfo() override;
    QJsonObject getAudioDeviceInfo() override;
    QJsonObject getMicDeviceInfo() override;
    int switchVideoSource(const QString& sourceInfo, const QString& type) override;
    bool setAudioDeviceId(const QString& id) override;
    bool setMicDeviceId(const QString& id) override;
    bool setMicVolume(const int& volume) override;
    bool setChannelProfile() override;
    bool setExternalVideoSource(int mode, kcrtc::IExternalVideoSource* source) override;

    // Size and rate of a video profile number.
    struct Profile
    {
        int width;
        int height;
        int fps;
        bool hd;
    };
    static Profile profile(int number);

private:
    // At the end of the application object: the SDK engines stop their threads before the
    // process's statics go (the engines themselves live on, answering -1).
    static void shutdownAll();
    void shutdownSdk();

    // Formats a parameter text (printf style) into 512 bytes and hands it to set-parameters.
    int setParameters(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    int setObject(const char* key, const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(3, 4);
    // Runs one call on the parameter interface, obtained for it and released after it:
    // -1 without an SDK engine, -7 without the parameter interface.
    int withParameters(const std::function<int(kcrtc::IRtcParameter*)>& call);

    kcrtc::IRtcEngine* m_rtcEngine = nullptr;
    KcEngineEventHandler* m_eventHandler = nullptr;
    KcExtendVideoFrameObserver* m_frameObserver = nullptr;
    int m_dataStreamId = -1;
    IKcAndroidDevManager* m_androidLink = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    bool m_isHD = false;
    IKcEventHandler* m_eventSink = nullptr;
    bool m_desktopCaptureStarted = false;
    std::unique_ptr<KcScreenShareLauncher> m_screenShare;
    bool m_previewStarted = false;
    bool m_previewRequested = false;
    bool m_videoEnabled = false;
    bool m_localCaptureOn = true;
};
