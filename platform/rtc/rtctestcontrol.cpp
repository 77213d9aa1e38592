/*
 * Gives tests a view into a local engine and levers to drive it. The static methods work on
 * process-wide state, namely the call log and the list of live engines, and need no instance. The
 * others forward to m_engine or to its device registry; with a null m_engine the setters do
 * nothing and the getters return a fixed default. The engine is not owned, so it has to outlive
 * the use of this object.
 */
#include "rtctestcontrol.h"

#include "localrtcengine.h"
#include "rtccalllog.h"
#include "rtctestpicture.h"

namespace kcrtc {

// m_engine becomes null when the given engine is not a local one, which is why the methods below
// test it before use.
RtcTestControl::RtcTestControl(IRtcEngine* engine)
    : m_engine(LocalRtcEngine::from(engine))
{
}

QList<IRtcEngine*> RtcTestControl::liveEngines()
{
    return LocalRtcEngine::liveEngines();
}

QStringList RtcTestControl::calls()
{
    return RtcCallLog::instance().calls();
}

QStringList RtcTestControl::calls(const QStringList& names)
{
    QStringList out;
    for (const QString& call : RtcCallLog::instance().calls()) {
        // Compares the text before the first parenthesis, so "setBool(x, true)" matches the name
        // setBool. Sub-interface calls match only with their prefix, as in
        // IMediaEngine::registerVideoFrameObserver. An entry without a parenthesis is compared
        // whole, since left(-1) returns the full string.
        if (names.contains(call.left(call.indexOf(QLatin1Char('(')))))
            out.append(call);
    }
    return out;
}

void RtcTestControl::clearCalls()
{
    RtcCallLog::instance().clear();
}

void RtcTestControl::setFault(const QString& operation, int errorCode)
{
    RtcCallLog::instance().setFault(operation, errorCode);
}

void RtcTestControl::clearFaults()
{
    RtcCallLog::instance().clearFaults();
}

quint64 RtcTestControl::checksum(const unsigned char* data, size_t size)
{
    return RtcTestPicture::checksum(data, size);
}

// Each of these getters takes a snapshot of its own, so two calls in a row may describe different
// moments.
bool RtcTestControl::isJoined() const { return m_engine && m_engine->snapshot().joined; }
QString RtcTestControl::channel() const { return m_engine ? m_engine->snapshot().channel : QString(); }
UserId RtcTestControl::localUid() const { return m_engine ? m_engine->snapshot().localUid : 0; }
// Without an engine the answer is -1, unlike the 0 that clientRole gives.
int RtcTestControl::channelProfile() const { return m_engine ? m_engine->snapshot().channelProfile : -1; }
int RtcTestControl::clientRole() const { return m_engine ? m_engine->snapshot().clientRole : 0; }
bool RtcTestControl::isAudioEnabled() const { return m_engine && m_engine->snapshot().audioEnabled; }
bool RtcTestControl::isVideoEnabled() const { return m_engine && m_engine->snapshot().videoEnabled; }
bool RtcTestControl::isPreviewing() const { return m_engine && m_engine->snapshot().previewing; }
bool RtcTestControl::isScreenCapturing() const { return m_engine && m_engine->snapshot().screenCapturing; }

VideoEncoderConfiguration RtcTestControl::encoderConfiguration() const
{
    return m_engine ? m_engine->snapshot().encoder : VideoEncoderConfiguration();
}

QJsonValue RtcTestControl::parameter(const QString& key) const
{
    // Undefined stands both for a missing engine and for a parameter that was never set; isValid()
    // tells them apart.
    return m_engine ? m_engine->parameter(key) : QJsonValue(QJsonValue::Undefined);
}

QString RtcTestControl::compositingLayout() const { return m_engine ? m_engine->snapshot().layout : QString(); }
QString RtcTestControl::publisherConfiguration() const { return m_engine ? m_engine->snapshot().publisher : QString(); }
int RtcTestControl::streamMessagesSent() const { return m_engine ? m_engine->snapshot().streamMessagesSent : 0; }
// A default thread id equals that of no running thread, so comparing it with a real thread fails
// as it should.
std::thread::id RtcTestControl::callbackThreadId() const { return m_engine ? m_engine->callbackThreadId() : std::thread::id(); }
std::thread::id RtcTestControl::videoThreadId() const { return m_engine ? m_engine->videoThreadId() : std::thread::id(); }

// The last argument says whether the user has video and follows from the rate: 15 gives true, 0
// gives false.
void RtcTestControl::addRemoteUser(UserId uid, int width, int height, int fps)
{
    if (m_engine)
        m_engine->scriptRemoteUser(uid, {width, height, fps}, fps > 0);
}

// Takes the same path as addRemoteUser, so a rate of 0 switches the video flag off here too.
void RtcTestControl::setRemoteVideo(UserId uid, int width, int height, int fps)
{
    addRemoteUser(uid, width, height, fps);
}

void RtcTestControl::removeRemoteUser(UserId uid, UserOfflineReason reason)
{
    if (m_engine)
        m_engine->scriptRemoteUserLeft(uid, reason);
}

QList<UserId> RtcTestControl::remoteUsers() const
{
    return m_engine ? m_engine->snapshot().remoteUsers : QList<UserId>();
}

void RtcTestControl::pushRemoteFrame(UserId uid, const QByteArray& i420, int width, int height)
{
    if (m_engine)
        m_engine->pushRemoteFrame(uid, i420, width, height);
}

quint64 RtcTestControl::framesDelivered(UserId uid) const
{
    return m_engine ? m_engine->framesDelivered(uid) : 0;
}

// The size is written whenever the pointer is given; without an engine it is 0 x 0 beside an empty
// picture.
QByteArray RtcTestControl::lastLocalPicture(QSize* size) const
{
    int width = 0, height = 0;
    const QByteArray picture = m_engine ? m_engine->lastLocalPicture(&width, &height) : QByteArray();
    if (size)
        *size = QSize(width, height);
    return picture;
}

quint64 RtcTestControl::localFrames() const { return m_engine ? m_engine->snapshot().localFrames : 0; }
int RtcTestControl::externalMode() const { return m_engine ? m_engine->snapshot().externalMode : 0; }
bool RtcTestControl::isExternalSourceStarted() const { return m_engine && m_engine->snapshot().externalStarted; }
quint64 RtcTestControl::externalFramesConsumed() const { return m_engine ? m_engine->snapshot().externalFrames : 0; }

QSize RtcTestControl::externalFrameSize() const
{
    if (!m_engine)
        return {};
    // One snapshot serves both numbers, so width and height belong to the same moment. Without an
    // engine the QSize above is the invalid one, -1 x -1.
    const LocalRtcEngine::Snapshot s = m_engine->snapshot();
    return QSize(s.externalWidth, s.externalHeight);
}

void RtcTestControl::emitRtcStats(const RtcStats& stats)
{
    if (m_engine)
        m_engine->emitRtcStats(stats);
}

void RtcTestControl::setNetworkQuality(UserId uid, int txQuality, int rxQuality)
{
    if (m_engine)
        m_engine->setNetworkQuality(uid, txQuality, rxQuality);
}

void RtcTestControl::emitAudioVolume(int totalVolume)
{
    if (m_engine)
        m_engine->emitAudioVolume(totalVolume);
}

// Only stores the level in the registry, which clamps it to 0..255; this call itself emits no
// report.
void RtcTestControl::setRecordingLevel(int level)
{
    if (m_engine)
        m_engine->devices()->setRecordingLevel(level);
}

void RtcTestControl::emitRejoin()
{
    if (m_engine)
        m_engine->emitRejoin();
}

void RtcTestControl::emitError(int error, const QString& message)
{
    if (m_engine)
        m_engine->emitError(error, message);
}

// For Video this is more than a read: unless the list is scripted, the registry lists the cameras
// anew and may thereby change the current one.
QList<RtcDevice> RtcTestControl::devices(RtcDeviceRegistry::Kind kind) const
{
    return m_engine ? m_engine->devices()->devices(kind) : QList<RtcDevice>();
}

// The registry calls its notifier on the calling thread, so the reports have been handed to it
// before this returns. For Video the call also ends the reading of real cameras.
void RtcTestControl::setDevices(RtcDeviceRegistry::Kind kind, const QList<RtcDevice>& devices, bool notify)
{
    if (m_engine)
        m_engine->devices()->setDevices(kind, devices, notify);
}

// Reads the stored id without refreshing the cameras; empty when the list is empty.
QString RtcTestControl::currentDevice(RtcDeviceRegistry::Kind kind) const
{
    return m_engine ? m_engine->devices()->current(kind) : QString();
}

// 0 can mean a missing engine as well as a volume set to 0; an untouched registry reports 255.
int RtcTestControl::deviceVolume(RtcDeviceRegistry::Kind kind) const
{
    return m_engine ? m_engine->devices()->volume(kind) : 0;
}

bool RtcTestControl::isRecordingTestRunning() const
{
    return m_engine && m_engine->devices()->isRecordingTestRunning();
}

bool RtcTestControl::isPlaybackTestRunning() const
{
    return m_engine && m_engine->devices()->isPlaybackTestRunning();
}

} // namespace kcrtc
