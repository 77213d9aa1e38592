/*
 * Declares an engine with the same interface as the one that runs the SDK, so code holding an
 * IKcEngine can work with either. Q_INTERFACES lets qobject_cast find that interface from the
 * plain QObject. Commands flow one way, from the public methods through the two send overloads to
 * m_link, which must be set first.
 */
#pragma once

#include "kcengine_global.h"

#include <ikcengine.h>

#include <QObject>

// The engine while a companion device carries the lesson: runs no media itself, but sends each
// operation the device has to carry out as one JSON command over the companion-device link;
// every other operation answers a fixed value.
class KCENGINE_EXPORT KcEngineForAndroid : public QObject, public IKcEngine
{
    Q_OBJECT
    Q_INTERFACES(IKcEngine)

public:
    KcEngineForAndroid() = default;

    // Null in this engine, so callers that want to reach the SDK directly must check the result.
    kcrtc::IRtcEngine* getRtcEngine() override;
    QObject* getObject() override;
    int setEngineOption(const int& a, const int& b, const int& c, const int& d) override;
    int setVideoProfile(const int& profile) override;
    // True whatever setVideoProfile was given, since the number is sent on and not remembered.
    bool isHD() override;
    int enableVideo(const bool& on) override;
    int setLocalVideoCapture(const bool& on) override;
    int setAudioDevicesEnabled(const bool& on) override;
    int setClientRole(bool isBroadcaster) override;
    void initialize() override;
    int setLocalRender(const bool& on) override;
    int stopPreview() override;
    // The sink is not stored, so this engine delivers no events to it.
    int setEventHandler(IKcEventHandler* sink) override;
    int setAndroidDevManager(IKcAndroidDevManager* link) override;
    int setDeviceManager(IKcDeviceManger* manager) override;
    // This and the next two answer false: no window is attached and no picture is drawn on this
    // side.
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
    // Muting remote audio, for all or for one user, sends nothing; only local audio has a mute
    // command.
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
    // Does nothing: the link stays set, and commands issued afterwards still go out.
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
    // Takes ownership of source, which is already destroyed when the call returns; the caller must
    // not touch it again.
    bool setExternalVideoSource(int mode, kcrtc::IExternalVideoSource* source) override;

    // rtsp://<host>:1554/sd_stream0, host from the application property "recordedBroadcastHost".
    static QString recordedBroadcastUrl();

private:
    // For commands without arguments; the message is then built from the command name alone.
    void send(const char* command);
    void send(const char* command, const QJsonObject& property);

    // Borrowed, never deleted here. It must stay valid until it is replaced or set to null, which
    // stops the commands.
    IKcAndroidDevManager* m_link = nullptr;
};
