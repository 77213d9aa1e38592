/*
 * Gives the event handler tests an engine that needs no media library, camera or network. The
 * handler reaches it through the classroom manager, and the one call that leaves a trace is
 * muteRemoteVideo, which adds an entry to a list that the tests read back through
 * remoteVideoMutes. The remaining overrides keep no state and answer with a fixed value: 0 from
 * the int operations, false from the bool ones, and null or empty objects from the getters apart
 * from getObject.
 */
#pragma once

#include "ikcengine.h"

#include <QList>
#include <QObject>
#include <QPair>

// An engine that records which remote videos it was asked to mute; every other operation succeeds
// and does nothing.
class FakeEngine : public QObject, public IKcEngine
{
    Q_OBJECT
    Q_INTERFACES(IKcEngine)

public:
    // May run on a thread other than the test's: the remote join test dispatches its event from a
    // std::thread and finds the mute recorded as soon as that thread has ended. There is no lock,
    // so a test joins such a thread before it reads the list.
    int muteRemoteVideo(const unsigned& uid, bool mute) override
    {
        // Repeated calls are kept as separate entries in call order and unmutes are kept too, so
        // muting uid 9 twice gives (9, true), (9, true). A test can therefore tell one mute from
        // two.
        m_remoteVideoMutes.append(qMakePair(uid, mute));
        return 0;
    }
    // Hands out the live list and not a copy: later calls show up in it, and the reference is
    // valid for as long as the engine lives.
    const QList<QPair<unsigned, bool>>& remoteVideoMutes() const { return m_remoteVideoMutes; }

    // There is no RTC engine behind this class, so code under test that asks for one gets null.
    kcrtc::IRtcEngine* getRtcEngine() override { return nullptr; }
    // QObject is the first base, as moc requires, so this converts to the QObject that carries the
    // meta-object.
    QObject* getObject() override { return this; }
    int setEngineOption(const int&, const int&, const int&, const int&) override { return 0; }
    int setVideoProfile(const int&) override { return 0; }
    bool isHD() override { return false; }
    int enableVideo(const bool&) override { return 0; }
    int setLocalVideoCapture(const bool&) override { return 0; }
    int setAudioDevicesEnabled(const bool&) override { return 0; }
    int setClientRole(bool) override { return 0; }
    void initialize() override {}
    int setLocalRender(const bool&) override { return 0; }
    int stopPreview() override { return 0; }
    int setEventHandler(IKcEventHandler*) override { return 0; }
    int setAndroidDevManager(IKcAndroidDevManager*) override { return 0; }
    int setDeviceManager(IKcDeviceManger*) override { return 0; }
    bool setupLocalView(WId) override { return false; }
    bool setupRemoteView(WId, const unsigned&) override { return false; }
    bool startPreview() override { return false; }
    int joinChannel(const QString&, const int&, const QString&) override { return 0; }
    int leaveChannel() override { return 0; }
    bool sendStreamMessage(const QString&) override { return false; }
    bool enableAudio(const bool&) override { return false; }
    bool startScreenShare(const QString&, const int&, const int&, int, int, const QRect&, const bool&, int) override { return false; }
    int stopScreenShare(const bool&) override { return 0; }
    int muteLocalAudio(bool) override { return 0; }
    int muteAllRemoteAudio(bool) override { return 0; }
    int muteRemoteAudio(const unsigned&, bool) override { return 0; }
    int muteLocalVideo(bool) override { return 0; }
    int muteAllRemoteVideo(bool) override { return 0; }
    int setRemoteVideoStreamType(const unsigned&, int) override { return 0; }
    int setLowStreamParameter(int) override { return 0; }
    int setRenderMode(const int&, const bool&, const unsigned&) override { return 0; }
    int setCameraIndex(const bool&, const int&) override { return 0; }
    int registerVideoFrameObserver() override { return 0; }
    int unregisterVideoFrameObserver() override { return 0; }
    int prepareScreenShareSession(const bool&) override { return 0; }
    int startScreenCapture(const int&, const int&, const int&, const bool&) override { return 0; }
    int startDesktopCapture(const bool&) override { return 0; }
    int stopScreenCapture() override { return 0; }
    int startLivePush(const QString&, const int&, const int&) override { return 0; }
    int setLoopbackRecording(const bool&) override { return 0; }
    void release() override {}
    int userInteractive(const int&, bool) override { return 0; }
    QJsonObject getVideoDeviceInfo() override { return QJsonObject(); }
    QJsonObject getAudioDeviceInfo() override { return QJsonObject(); }
    QJsonObject getMicDeviceInfo() override { return QJsonObject(); }
    int switchVideoSource(const QString&, const QString&) override { return 0; }
    bool setAudioDeviceId(const QString&) override { return false; }
    bool setMicDeviceId(const QString&) override { return false; }
    bool setMicVolume(const int&) override { return false; }
    bool setChannelProfile() override { return false; }
    bool setExternalVideoSource(int, kcrtc::IExternalVideoSource*) override { return false; }

private:
    QList<QPair<unsigned, bool>> m_remoteVideoMutes;
};
