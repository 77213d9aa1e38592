#pragma once

#include "irtcengine.h"
#include "kcrtc_global.h"
#include "kcrtctypes.h"
#include "rtcdeviceregistry.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QSize>
#include <QStringList>

#include <thread>

namespace kcrtc {

class LocalRtcEngine;

// Scripts a local engine for tests and measurements: remote users joining and leaving with
// pictures of a chosen size and rate (or exact content), statistics, network quality, volume,
// device lists, faults, and the record of every engine call. All operations are thread-safe.
class KCRTC_EXPORT RtcTestControl
{
public:
    // engine: one made by createRtcEngine; isValid() tells whether it is a local engine.
    explicit RtcTestControl(IRtcEngine* engine);
    bool isValid() const { return m_engine != nullptr; }
    // The process's engines made and not yet released, oldest first (for a probe inside a program).
    static QList<IRtcEngine*> liveEngines();

    // The process-wide call record: "name(arg, arg)" in call order; names of sub-interfaces
    // carry their interface ("IAudioDeviceManager::setRecordingDevice(...)"); the parameter
    // interface's calls are "setParameters(...)", "setObject(...)", "setBool(...)", ...
    static QStringList calls();
    // Only the calls whose name is listed, in order.
    static QStringList calls(const QStringList& names);
    static void clearCalls();
    // From now on the operation (a name, or a whole call text such as "queryInterface(3)")
    // answers errorCode and does nothing; 0 removes the fault.
    static void setFault(const QString& operation, int errorCode);
    static void clearFaults();
    // The checksum the engine records for a sent picture (tightly packed I420 bytes).
    static quint64 checksum(const unsigned char* data, size_t size);

    // Engine state.
    bool isJoined() const;
    QString channel() const;
    UserId localUid() const;
    int channelProfile() const;
    int clientRole() const;
    bool isAudioEnabled() const;
    bool isVideoEnabled() const;
    bool isPreviewing() const;
    bool isScreenCapturing() const;
    VideoEncoderConfiguration encoderConfiguration() const;
    // The value last set for a private parameter (undefined when never set).
    QJsonValue parameter(const QString& key) const;
    QString compositingLayout() const;
    QString publisherConfiguration() const;
    int streamMessagesSent() const;
    std::thread::id callbackThreadId() const;
    std::thread::id videoThreadId() const;

    // Remote users. A user added before the join is announced right after it; its pictures
    // come at fps (0: no video) with its id drawn in them.
    void addRemoteUser(UserId uid, int width = 640, int height = 360, int fps = 15);
    void setRemoteVideo(UserId uid, int width, int height, int fps);
    void removeRemoteUser(UserId uid, UserOfflineReason reason = UserOfflineQuit);
    // Remote users in the channel as this engine sees them (scripted and other engines').
    QList<UserId> remoteUsers() const;
    // The next picture of uid carries exactly these bytes (tightly packed I420).
    void pushRemoteFrame(UserId uid, const QByteArray& i420, int width, int height);
    quint64 framesDelivered(UserId uid) const;

    // Local video: pictures produced, and what the external source delivered.
    quint64 localFrames() const;
    int externalMode() const;
    bool isExternalSourceStarted() const;
    quint64 externalFramesConsumed() const;
    QSize externalFrameSize() const;
    // The last local picture as it left the frame observer (what the classroom sends), tightly
    // packed I420; empty before the first.
    QByteArray lastLocalPicture(QSize* size = nullptr) const;

    // Reports.
    void emitRtcStats(const RtcStats& stats);
    // uid 0: the local user. Reported at once and every 2 s from then on.
    void setNetworkQuality(UserId uid, int txQuality, int rxQuality);
    void emitAudioVolume(int totalVolume);
    // The level reported by the periodic volume indications (0..255).
    void setRecordingLevel(int level);
    void emitRejoin();
    void emitError(int error, const QString& message);

    // Devices; with notify each device that came or went is reported.
    QList<RtcDevice> devices(RtcDeviceRegistry::Kind kind) const;
    void setDevices(RtcDeviceRegistry::Kind kind, const QList<RtcDevice>& devices, bool notify = true);
    QString currentDevice(RtcDeviceRegistry::Kind kind) const;
    int deviceVolume(RtcDeviceRegistry::Kind kind) const;
    bool isRecordingTestRunning() const;
    bool isPlaybackTestRunning() const;

private:
    LocalRtcEngine* m_engine;
};

} // namespace kcrtc
