#pragma once

#include "iexternalvideosource.h"
#include "irtcengine.h"
#include "irtceventhandler.h"
#include "ivideoframeobserver.h"
#include "rtccallbackthread.h"
#include "rtcchannelbus.h"
#include "rtcdeviceregistry.h"
#include "rtcparameters.h"
#include "rtctestpicture.h"

#include <QByteArray>
#include <QList>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kcrtc {

// The RTC engine of this machine: keeps the channel, roles, switches and parameters, runs a
// callback thread for the event handler and a video thread that paces the local picture (a
// generated camera picture, the screen or an external source) and every remote user's picture
// through the frame observer. Engines in the same channel on one machine meet through
// RtcChannelBus; a remote user's picture is generated here with its id drawn in it. Tests
// script it through RtcTestControl.
class LocalRtcEngine final : public IRtcEngine, private RtcChannelBus::Listener, public RtcParameterSink
{
public:
    LocalRtcEngine();

    // IRtcEngine
    int initialize(const RtcEngineContext& context) override;
    void release(bool sync) override;
    int queryInterface(InterfaceId id, void** inter) override;
    int setChannelProfile(ChannelProfile profile) override;
    int setClientRole(ClientRole role) override;
    int joinChannel(const char* token, const char* channelId, const char* info, UserId uid) override;
    int leaveChannel() override;
    int enableAudio() override;
    int disableAudio() override;
    int enableVideo() override;
    int disableVideo() override;
    int setVideoProfile(int profile, bool swapWidthAndHeight) override;
    int setVideoEncoderConfiguration(const VideoEncoderConfiguration& config) override;
    int setupLocalVideo(const VideoCanvas& canvas) override;
    int setupRemoteVideo(const VideoCanvas& canvas) override;
    int startPreview() override;
    int stopPreview() override;
    int pauseAudio() override;
    int resumeAudio() override;
    int enableLastmileTest() override;
    int disableLastmileTest() override;
    int startScreenCapture(WindowId window, int captureFreq, const Rect* region, int bitrate) override;
    int stopScreenCapture() override;
    int setExternalVideoSource(int mode, IExternalVideoSource* source) override;
    int createDataStream(int* streamId, bool reliable, bool ordered) override;
    int sendStreamMessage(int streamId, const char* data, size_t length) override;
    int setVideoCompositingLayout(const VideoCompositingLayout& layout) override;
    int configPublisher(const PublisherConfiguration& config) override;
    int setEngineOption(int option, int value1, int value2, int value3) override;

    // RtcParameterSink
    int applyParameter(const QString& key, const QJsonValue& value) override;

    // For the media engine interface.
    int registerVideoFrameObserver(IVideoFrameObserver* observer);
    // For the external source's consumer (any thread).
    void consumeExternalFrame(const unsigned char* buffer, VideoPixelFormat format, int width, int height,
                              int rotation, long timestamp);

    // Test scripting (RtcTestControl); thread-safe.
    struct RemoteVideo
    {
        int width = 640;
        int height = 360;
        int fps = 15;
    };
    struct Snapshot
    {
        bool initialized = false;
        bool joined = false;
        QString channel;
        UserId localUid = 0;
        int channelProfile = 0;
        int clientRole = 0;
        bool audioEnabled = false;
        bool videoEnabled = false;
        bool previewing = false;
        bool audioPaused = false;
        bool screenCapturing = false;
        int externalMode = 0;
        bool externalStarted = false;
        quint64 externalFrames = 0;
        int externalWidth = 0;
        int externalHeight = 0;
        VideoEncoderConfiguration encoder;
        VideoCanvas localCanvas;
        QList<UserId> remoteUsers;
        quint64 localFrames = 0;
        int streamMessagesSent = 0;
        QString layout;
        QString publisher;
    };
    Snapshot snapshot() const;
    QJsonValue parameter(const QString& key) const;
    std::shared_ptr<RtcDeviceRegistry> devices() const { return m_devices; }
    void scriptRemoteUser(UserId uid, const RemoteVideo& video, bool sendsVideo);
    void scriptRemoteUserLeft(UserId uid, UserOfflineReason reason);
    void pushRemoteFrame(UserId uid, const QByteArray& i420, int width, int height);
    // The last local picture as it left the frame observer, tightly packed I420.
    QByteArray lastLocalPicture(int* width, int* height) const;
    quint64 framesDelivered(UserId uid) const;
    void emitRtcStats(const RtcStats& stats);
    void setNetworkQuality(UserId uid, int tx, int rx);
    void emitAudioVolume(int totalVolume);
    void emitRejoin();
    void emitError(int error, const QString& message);
    bool isCallbackThread() const { return m_callbacks.isCurrent(); }
    std::thread::id callbackThreadId() const { return m_callbacks.id(); }
    std::thread::id videoThreadId() const { return m_videoThread.get_id(); }

    static LocalRtcEngine* from(IRtcEngine* engine);
    // The engines made and not yet released, oldest first.
    static QList<IRtcEngine*> liveEngines();

private:
    struct PushedFrame
    {
        QByteArray data;
        int width = 0;
        int height = 0;
    };
    struct RemoteUser
    {
        bool scripted = false;
        bool fromPeer = false;
        bool inChannel = false;
        bool sendsVideo = true;
        RemoteVideo video;
        std::deque<PushedFrame> pushed;
        std::chrono::steady_clock::time_point nextDue;
        int txQuality = 1;
        int rxQuality = 1;
        quint64 delivered = 0;
        bool audioMuted = false;
        bool videoMuted = false;
    };
    struct RemoteWork
    {
        UserId uid = 0;
        RemoteVideo video;
        PushedFrame pushed;
        bool deliver = true;
    };
    enum class LocalKind { None, Camera, Screen, External };

    class Consumer final : public IVideoFrameConsumer
    {
    public:
        explicit Consumer(LocalRtcEngine* engine) : m_engine(engine) {}
        void consumeRawVideoFrame(const unsigned char* buffer, VideoPixelFormat format, int width, int height,
                                  int rotation, long timestamp) override
        {
            m_engine->consumeExternalFrame(buffer, format, width, height, rotation, timestamp);
        }

    private:
        LocalRtcEngine* m_engine;
    };

    ~LocalRtcEngine() override;

    // RtcChannelBus::Listener (bus thread)
    void onPeerJoined(const RtcPeerInfo& peer) override;
    void onPeerUpdated(const RtcPeerInfo& peer) override;
    void onPeerLeft(UserId uid, bool dropped) override;
    void onPeerStreamMessage(UserId uid, int streamId, const QByteArray& data) override;

    // What an operation's change is followed by, outside the lock.
    enum FollowUp { NoFollowUp = 0, TellPeers = 1, SyncSource = 2, WakeVideo = 4 };
    // The shape of most operations: records the call (a fault set for it answers instead), answers
    // a refusal found from the arguments, then under the lock answers ErrNotInitialized before
    // initialize, else applies the change (void, or an int that refuses when not ErrOk) and, when
    // it was accepted, runs the follow-ups: the channel members told of our state, the external
    // source started or stopped as capture now wants, the video thread woken.
    template <typename Change>
    int change(const char* name, const QStringList& args, Change&& apply, int followUp = NoFollowUp,
               int refusal = ErrOk);
    // Posts an event-handler call to the callback thread.
    void post(std::function<void(IRtcEngineEventHandler*)> call);
    void videoLoop();
    void deliverRemote(RemoteWork& work);
    void deliverLocal(LocalKind kind, UserId uid, const VideoEncoderConfiguration& encoder, bool sending);
    void keepLastLocal(const VideoFrame& frame);
    void housekeeping(std::chrono::steady_clock::time_point now);
    RtcStats statsLocked() const;
    RtcPeerInfo selfInfoLocked() const;
    bool localCaptureWantedLocked() const;
    LocalKind localKindLocked() const;
    void refreshSelf();
    void syncExternalSource();
    void disposeExternalSource(IExternalVideoSource* source, bool started);
    void wakeVideo() { m_videoWake.notify_all(); }

    mutable std::mutex m_mutex;
    std::atomic<IRtcEngineEventHandler*> m_handler {nullptr};
    bool m_initialized = false;
    bool m_stopping = false;
    int m_channelProfile = ChannelProfileCommunication;
    int m_role = ClientRoleBroadcaster;
    bool m_audioEnabled = true;
    bool m_videoEnabled = false;
    bool m_previewing = false;
    bool m_audioPaused = false;
    bool m_lastmileTest = false;
    VideoEncoderConfiguration m_encoder;
    VideoCanvas m_localCanvas;
    std::map<UserId, VideoCanvas> m_remoteCanvases;
    bool m_screenCapture = false;
    int m_screenFps = 15;
    int m_screenBitrate = 0;
    IExternalVideoSource* m_external = nullptr;
    int m_externalMode = 0;
    bool m_externalStarted = false;
    std::vector<unsigned char> m_externalFrame;
    int m_externalWidth = 0;
    int m_externalHeight = 0;
    int m_externalRotation = 0;
    bool m_externalFresh = false;
    quint64 m_externalFrames = 0;
    QJsonObject m_parameters;
    bool m_muteMeAudio = false;
    bool m_muteMeVideo = false;
    bool m_localSend = true;
    bool m_localCapture = true;
    bool m_muteAllRemoteVideo = false;
    bool m_muteAllRemoteAudio = false;
    int m_volumeInterval = 0;
    QMap<int, QVector<int>> m_engineOptions;
    QString m_layout;
    QString m_publisher;
    bool m_joined = false;
    QString m_channel;
    UserId m_localUid = 0;
    std::chrono::steady_clock::time_point m_joinTime;
    std::map<UserId, RemoteUser> m_remotes;
    bool m_remotesChanged = false;
    QSet<int> m_streams;
    int m_nextStreamId = 1;
    int m_streamMessagesSent = 0;
    int m_localTx = 1;
    int m_localRx = 1;
    quint64 m_txBytes = 0;
    quint64 m_rxBytes = 0;
    quint64 m_localFrames = 0;
    std::chrono::steady_clock::time_point m_nextLocalDue;
    std::chrono::steady_clock::time_point m_nextReport;
    std::chrono::steady_clock::time_point m_nextVolume;
    quint64 m_lastTxBytes = 0;
    quint64 m_lastRxBytes = 0;

    std::shared_ptr<RtcDeviceRegistry> m_devices;
    Consumer m_consumer {this};
    RtcChannelBus m_bus {this};
    std::condition_variable m_videoWake;

    // Held while the observer runs, so that unregistering waits for a running callback.
    std::mutex m_observerMutex;
    IVideoFrameObserver* m_observer = nullptr;

    // Video thread only.
    std::map<UserId, RtcTestPicture> m_pictures;
    std::map<UserId, std::pair<int, int>> m_reportedSizes;
    RtcTestPicture m_localPicture;
    std::vector<unsigned char> m_localExternal;
    std::pair<int, int> m_localSize {0, 0};

    // The last local picture as the observer left it (what the classroom sends), under m_lastLocalMutex.
    mutable std::mutex m_lastLocalMutex;
    std::vector<unsigned char> m_lastLocal;
    int m_lastLocalWidth = 0;
    int m_lastLocalHeight = 0;

    RtcCallbackThread m_callbacks;
    std::thread m_videoThread;
};

} // namespace kcrtc
