/*
 * Plays the part of an RTC engine: it checks and logs calls, keeps the channel state, produces
 * pictures and reports to the application's handler. Setters go through change(), which edits
 * state under m_mutex and runs follow-ups after unlocking. The video thread in videoLoop() picks
 * due work under that mutex and delivers it unlocked to the frame observer. Peers on m_bus and the
 * scripting calls both edit m_remotes, which feeds that loop. Handler calls are queued by post().
 * Calls through change() need initialize() first, and release() ends the engine by deleting it.
 */
#include "localrtcengine.h"

#include "rtcaudiodevicemanager.h"
#include "rtccalllog.h"
#include "rtclog.h"
#include "rtcmediaengine.h"
#include "rtcvideodevicemanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

namespace kcrtc {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Sets the pace of the reports and is also the divisor for the rates in statsLocked, so both
// change together.
constexpr int kReportIntervalMs = 2000;
// Raw bytes per "encoded" byte in the statistics; loopback has no real encoder.
constexpr int kEncodingRatio = 100;
// Encoder sides must lie between these two limits; external pictures share only the upper one.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 7680;
// Caps the encoder and the screen rate. The lower limit of 1, checked beside it, keeps framePeriod
// from dividing by zero.
constexpr int kMaxFps = 60;
// Counts the streams opened during one stay in a channel, since joining and leaving both empty the
// set.
constexpr int kMaxStreams = 5;

// A size and rate chosen by number in setVideoProfile. The numbers have gaps, so the table is
// searched and not indexed.
struct LegacyProfile
{
    int profile;
    int width;
    int height;
    int fps;
};

const LegacyProfile kLegacyProfiles[] = {
    {0, 160, 120, 15},   {10, 320, 180, 15},  {20, 320, 240, 15},  {30, 640, 360, 15},
    {33, 640, 360, 30},  {40, 640, 480, 15},  {50, 1280, 720, 15}, {52, 1280, 720, 30},
    {60, 1920, 1080, 15}, {62, 1920, 1080, 30},
};

// The time between two pictures at fps, exact to the nanosecond (whole milliseconds would make
// 30 fps into 30.3).
std::chrono::nanoseconds framePeriod(int fps)
{
    // fps must be positive. 30 gives 33,333,333 ns; the rates reaching this are either validated
    // by a setter or, for remote users, skipped by videoLoop when they are 0 or less.
    return std::chrono::nanoseconds(1000000000LL / fps);
}

// Accepts 1 to 64 bytes of ASCII letters, digits and the listed signs. "room 1" passes because the
// space is listed; "a/b" fails on the slash.
bool validChannelName(const char* name)
{
    if (!name || !*name || std::strlen(name) > size_t(kMaxChannelNameLength))
        return false;
    static const char kAllowed[] = "!#$%&()+-:;<=.>?@[]^_{}|~, ";
    for (const char* c = name; *c; ++c) {
        // The character functions need a value in the range of unsigned char; a plain negative
        // char from a UTF-8 name would be undefined behaviour.
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (!std::isalnum(ch) && !std::strchr(kAllowed, ch))
            return false;
    }
    return true;
}

// QJsonObject keeps its keys sorted, so equal settings give equal text whatever order they were
// listed in.
QString toText(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The engines made and not yet released, for the test control.
std::mutex s_liveMutex;
QList<IRtcEngine*> s_live;

} // namespace

QList<IRtcEngine*> LocalRtcEngine::liveEngines()
{
    // The caller gets a copy of the list, but each pointer in it is valid only until that engine
    // is released.
    std::lock_guard<std::mutex> lock(s_liveMutex);
    return s_live;
}

LocalRtcEngine::LocalRtcEngine()
    : m_devices(std::make_shared<RtcDeviceRegistry>())
{
    // The notifier may run on whichever thread changes a device, so it only queues a handler call
    // and wakes the video loop. It holds a raw this, which is why release() clears it before
    // deleting the engine.
    m_devices->setNotifier([this](RtcDeviceRegistry::Kind kind, const QString& id, int state) {
        // The lambda below owns these bytes, so the pointer given to the handler is valid for the
        // length of the callback and no longer.
        const QByteArray bytes = id.toUtf8();
        if (kind == RtcDeviceRegistry::Video) {
            post([bytes, state](IRtcEngineEventHandler* h) {
                h->onVideoDeviceStateChanged(bytes.constData(), VideoCaptureDevice, state);
            });
        } else {
            const int type = kind == RtcDeviceRegistry::Recording ? AudioRecordingDevice : AudioPlayoutDevice;
            post([bytes, type, state](IRtcEngineEventHandler* h) {
                h->onAudioDeviceStateChanged(bytes.constData(), type, state);
            });
        }
        wakeVideo();
    });
    // The loop starts running at once and reads the members, so anything it needs must be
    // initialised before this line.
    m_videoThread = std::thread([this] { videoLoop(); });
    // Linux allows thread names of at most 15 characters; a longer one would be rejected and the
    // thread would keep its old name.
    pthread_setname_np(m_videoThread.native_handle(), "kcrtc-video");
    std::lock_guard<std::mutex> lock(s_liveMutex);
    s_live.append(this);
}

LocalRtcEngine::~LocalRtcEngine() = default;

// Gives null when the engine is null or is another implementation of the interface.
LocalRtcEngine* LocalRtcEngine::from(IRtcEngine* engine)
{
    return dynamic_cast<LocalRtcEngine*>(engine);
}

// The caller ends the engine's life with release(), not with delete.
IRtcEngine* createRtcEngine()
{
    RtcCallLog::instance().record("createRtcEngine");
    return new LocalRtcEngine();
}

// Queues a handler call. The handler is read when the call runs, not when it is queued, so a null
// handler drops the call and a later initialize() redirects calls still waiting. Values must be
// captured by copy, because the caller's locals are gone by then.
void LocalRtcEngine::post(std::function<void(IRtcEngineEventHandler*)> call)
{
    m_callbacks.post([this, call = std::move(call)] {
        if (IRtcEngineEventHandler* handler = m_handler.load())
            call(handler);
    });
}

// The common path of the setters. The order is: log the call, return a fault set by the log,
// return the caller's own refusal, check initialisation, then run apply under m_mutex. apply may
// return nothing or an error code, and a non-zero code skips the follow-ups. So a bad argument is
// reported as such even before initialize(), if the caller passes it as refusal; if apply finds
// it, ErrNotInitialized comes first.
template <typename Change>
int LocalRtcEngine::change(const char* name, const QStringList& args, Change&& apply, int followUp, int refusal)
{
    // Logging comes before the checks, so refused calls appear in the log too.
    if (int fault = RtcCallLog::instance().record(name, args))
        return fault;
    // Leaving here means apply does not run, so apply may rely on whatever refusal was computed
    // from, such as a non-null pointer.
    if (refusal != ErrOk)
        return refusal;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return ErrNotInitialized;
        // Lambdas without a result cannot fail; the compile-time branch lets them skip a dummy
        // return value.
        if constexpr (std::is_void_v<decltype(apply())>) {
            apply();
        } else if (int result = apply()) {
            return result;
        }
    }
    // The follow-ups run after the lock is released: refreshSelf and syncExternalSource lock
    // m_mutex themselves, and a std::mutex locked twice by one thread deadlocks.
    if (followUp & TellPeers)
        refreshSelf();
    if (followUp & SyncSource)
        syncExternalSource();
    if (followUp & WakeVideo)
        wakeVideo();
    return ErrOk;
}

int LocalRtcEngine::initialize(const RtcEngineContext& context)
{
    const QByteArray appId = context.appId ? QByteArray(context.appId) : QByteArray();
    // The id is a credential of the deployment: the log shows only whether one was given.
    if (int fault = RtcCallLog::instance().record(
            "initialize", {context.eventHandler ? QStringLiteral("handler") : QStringLiteral("null"),
                           appId.isEmpty() ? QStringLiteral("null") : QStringLiteral("appId")}))
        return fault;
    // A null or empty id fails on its size; a 32-character id still fails if one character is not
    // a hexadecimal digit.
    bool hex = appId.size() == 32;
    for (char c : appId)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex) {
        qCWarning(lcKcRtc) << "initialize refused: the application id is not 32 hexadecimal digits";
        return ErrInvalidAppId;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null handler is accepted: the engine then works, and post() drops its callbacks.
    m_handler = context.eventHandler;
    m_initialized = true;
    return ErrOk;
}

// Tears the engine down in a fixed order and deletes it, so the pointer is invalid afterwards. The
// value of sync is only logged; the video thread is joined either way.
void LocalRtcEngine::release(bool sync)
{
    RtcCallLog::instance().record("release", {rtcArg(sync)});
    {
        // Taken off the list first, so that liveEngines() stops handing out an engine that is
        // being torn down.
        std::lock_guard<std::mutex> lock(s_liveMutex);
        s_live.removeAll(this);
    }
    if (m_callbacks.isCurrent())
        qCWarning(lcKcRtc) << "engine released from its own callback thread";
    {
        // The flag is set in a short scope of its own: videoLoop needs m_mutex to see it, so
        // holding the lock during the join below would block both threads.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_joined = false;
    }
    wakeVideo();
    // After the join no observer callback can be running and the video thread's buffers are no
    // longer in use. A std::thread destroyed while still joinable would also terminate the
    // program.
    if (m_videoThread.joinable())
        m_videoThread.join();
    m_bus.leave();
    IExternalVideoSource* external = nullptr;
    bool started = false;
    {
        // The source is detached under the lock and disposed of outside it, since its callbacks
        // may call consumeExternalFrame, which takes the same lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::swap(external, m_external);
        started = m_externalStarted;
        m_externalStarted = false;
    }
    disposeExternalSource(external, started);
    // Queued handler calls capture this, so the queue has to stop before the object is deleted.
    m_callbacks.stop();
    m_devices->setNotifier(nullptr);
    delete this;
}

int LocalRtcEngine::queryInterface(InterfaceId id, void** inter)
{
    // The result is set to null before anything can fail, so a caller sees either an object or
    // null and no stale pointer.
    if (!inter)
        return ErrInvalidArgument;
    *inter = nullptr;
    // An empty change still has a use: it logs the call and applies the initialisation check.
    if (int refused = change("queryInterface", {rtcArg(int(id))}, [] {}))
        return refused;
    // Each object is converted to its interface before it becomes void*, because the caller casts
    // back to that interface and a different base could have another address. The engine keeps no
    // pointer to the new object; it is the caller's.
    switch (id) {
    case InterfaceAudioDeviceManager:
        *inter = static_cast<IAudioDeviceManager*>(new RtcAudioDeviceManager(m_devices));
        return ErrOk;
    case InterfaceVideoDeviceManager:
        *inter = static_cast<IVideoDeviceManager*>(new RtcVideoDeviceManager(m_devices));
        return ErrOk;
    case InterfaceParameter:
        *inter = static_cast<IRtcParameter*>(new RtcParameters(this));
        return ErrOk;
    case InterfaceMediaEngine:
        *inter = static_cast<IMediaEngine*>(new RtcMediaEngine(this));
        return ErrOk;
    }
    return ErrInvalidArgument;
}

int LocalRtcEngine::setChannelProfile(ChannelProfile profile)
{
    return change("setChannelProfile", {rtcArg(int(profile))}, [&] {
        // An enum parameter can hold a value outside its list after a cast, so the value itself is
        // tested.
        if (profile != ChannelProfileCommunication && profile != ChannelProfileLiveBroadcasting)
            return int(ErrInvalidArgument);
        // The profile is fixed during a stay in a channel; leave first to change it.
        if (m_joined)
            return int(ErrRefused);
        m_channelProfile = profile;
        return int(ErrOk);
    });
}

int LocalRtcEngine::setClientRole(ClientRole role)
{
    // The role decides what peers are told, whether capture is wanted and whether pictures count
    // as sent, hence all three follow-ups. An audience member who is not previewing has the
    // external source stopped by SyncSource.
    return change(
        "setClientRole", {rtcArg(int(role))},
        [&] {
            if (role != ClientRoleBroadcaster && role != ClientRoleAudience)
                return int(ErrInvalidArgument);
            m_role = role;
            return int(ErrOk);
        },
        TellPeers | SyncSource | WakeVideo);
}

// Joins in two steps: the state is set up under the lock, then the callbacks are queued and the
// bus is joined outside it. The handler so hears of its own join first, then of scripted users,
// then of bus peers. A second join without leaving gives ErrJoinChannelRejected.
int LocalRtcEngine::joinChannel(const char* token, const char* channelId, const char* info, UserId uid)
{
    QString channel;
    RtcPeerInfo self;
    QList<UserId> present;
    // Only the presence of a token is logged, not its text.
    const QStringList args {token ? QStringLiteral("token") : QStringLiteral("null"), rtcArg(channelId), rtcArg(info),
                            rtcArg(uid)};
    const int refused = change("joinChannel", args, [&] {
        if (!validChannelName(channelId))
            return int(ErrInvalidChannelName);
        if (m_joined)
            return int(ErrJoinChannelRejected);
        // 0 asks for a random id. The loop repeats because the generator may itself return 0,
        // which stands for the local user in callbacks.
        while (uid == 0)
            uid = QRandomGenerator::global()->generate();
        m_joined = true;
        m_channel = QString::fromUtf8(channelId);
        m_localUid = uid;
        m_joinTime = Clock::now();
        m_nextReport = m_joinTime + milliseconds(kReportIntervalMs);
        // The totals and their last reported values are reset together; otherwise the first
        // difference in statsLocked would be wrong.
        m_txBytes = m_rxBytes = m_lastTxBytes = m_lastRxBytes = 0;
        m_streams.clear();
        // Users scripted before the join become present now. Their first picture is due at the
        // join time, so the video loop delivers it on its next pass.
        for (auto& entry : m_remotes) {
            if (entry.second.scripted) {
                entry.second.inChannel = true;
                entry.second.nextDue = m_joinTime;
                present.append(entry.first);
            }
        }
        channel = m_channel;
        // Taken after m_localUid is set, since the id is part of the record that peers receive.
        self = selfInfoLocked();
        return int(ErrOk);
    });
    if (refused)
        return refused;
    const QByteArray name = channel.toUtf8();
    post([name, uid](IRtcEngineEventHandler* h) { h->onJoinChannelSuccess(name.constData(), uid, 5); });
    for (UserId remote : present)
        post([remote](IRtcEngineEventHandler* h) { h->onUserJoined(remote, 5); });
    // m_joined is already true here, which matters because onPeerJoined ignores peers while it is
    // false. A failed bus join does not undo the join.
    if (!m_bus.join(channel, self))
        qCWarning(lcKcRtc) << "joined without the channel bus: only scripted users are seen";
    syncExternalSource();
    wakeVideo();
    return ErrOk;
}

// Leaving while not in a channel succeeds without a callback. Otherwise the final statistics are
// taken before any state is cleared and are sent with onLeaveChannel.
int LocalRtcEngine::leaveChannel()
{
    RtcStats stats;
    bool joined = false;
    if (int refused = change("leaveChannel", {}, [&] {
            joined = m_joined;
            if (joined)
                stats = statsLocked();
        }))
        return refused;
    if (!joined)
        return ErrOk;
    // Called without m_mutex, because the onPeer functions take that lock.
    m_bus.leave();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_joined = false;
        for (auto it = m_remotes.begin(); it != m_remotes.end();) {
            // Scripted users stay on record as absent, so the next joinChannel brings them back;
            // records of other users are erased along with their mutes.
            if (it->second.scripted) {
                it->second.inChannel = false;
                it->second.fromPeer = false;
                ++it;
            } else {
                it = m_remotes.erase(it);
            }
        }
        // Tells the video loop to drop the pictures of users who are gone; those maps belong to
        // its thread and must not be edited here.
        m_remotesChanged = true;
        m_streams.clear();
    }
    post([stats](IRtcEngineEventHandler* h) { h->onLeaveChannel(stats); });
    syncExternalSource();
    wakeVideo();
    return ErrOk;
}

int LocalRtcEngine::enableAudio()
{
    // Needs no follow-up: the flag goes into the audio rates and the snapshot, not into what peers
    // are told or what the video loop delivers.
    return change("enableAudio", {}, [this] { m_audioEnabled = true; });
}

int LocalRtcEngine::disableAudio()
{
    return change("disableAudio", {}, [this] { m_audioEnabled = false; });
}

int LocalRtcEngine::enableVideo()
{
    // The flag is an input to both selfInfoLocked and localCaptureWantedLocked, so peers, the
    // external source and the loop must all hear of the change.
    return change("enableVideo", {}, [this] { m_videoEnabled = true; }, TellPeers | SyncSource | WakeVideo);
}

int LocalRtcEngine::disableVideo()
{
    return change("disableVideo", {}, [this] { m_videoEnabled = false; }, TellPeers | SyncSource | WakeVideo);
}

int LocalRtcEngine::setVideoProfile(int profile, bool swapWidthAndHeight)
{
    // The search runs before the call is checked, and known may be the end of the table. The
    // lambda below is still allowed to dereference it, because the refusal passed to change()
    // keeps it from running in that case.
    const auto known = std::find_if(std::begin(kLegacyProfiles), std::end(kLegacyProfiles),
                                     [profile](const LegacyProfile& p) { return p.profile == profile; });
    const bool found = known != std::end(kLegacyProfiles);
    return change(
        "setVideoProfile", {rtcArg(profile), rtcArg(swapWidthAndHeight)},
        [&] {
            // Profile 33 gives 640x360 at 30 frames per second, or 360x640 when swapped.
            // minBitrate and orientationMode keep their earlier values.
            m_encoder.width = swapWidthAndHeight ? known->height : known->width;
            m_encoder.height = swapWidthAndHeight ? known->width : known->height;
            m_encoder.frameRate = known->fps;
            m_encoder.bitrate = kStandardBitrate;
        },
        TellPeers | WakeVideo, found ? int(ErrOk) : int(ErrInvalidArgument));
}

int LocalRtcEngine::setVideoEncoderConfiguration(const VideoEncoderConfiguration& config)
{
    // 1280x720 at 30 passes; 1280x8 fails on the height and a rate of 0 or 61 fails on the rate. A
    // refused configuration leaves the previous one in force.
    const bool valid = config.width >= kMinSide && config.width <= kMaxSide && config.height >= kMinSide
        && config.height <= kMaxSide && config.frameRate >= 1 && config.frameRate <= kMaxFps;
    return change(
        "setVideoEncoderConfiguration",
        {rtcArg(config.width), rtcArg(config.height), rtcArg(config.frameRate), rtcArg(config.bitrate),
         rtcArg(config.minBitrate), rtcArg(config.orientationMode)},
        [&] { m_encoder = config; }, TellPeers | WakeVideo, valid ? int(ErrOk) : int(ErrInvalidArgument));
}

int LocalRtcEngine::setupLocalVideo(const VideoCanvas& canvas)
{
    return change("setupLocalVideo", {rtcArg(unsigned(canvas.view)), rtcArg(canvas.renderMode), rtcArg(canvas.uid)},
                  [&] { m_localCanvas = canvas; });
}

int LocalRtcEngine::setupRemoteVideo(const VideoCanvas& canvas)
{
    return change("setupRemoteVideo", {rtcArg(unsigned(canvas.view)), rtcArg(canvas.renderMode), rtcArg(canvas.uid)},
                  [&] {
                      // 0 is the local user's id in callbacks, so it cannot name a remote one. A
                      // second canvas for the same user replaces the first.
                      if (canvas.uid == 0)
                          return int(ErrInvalidArgument);
                      m_remoteCanvases[canvas.uid] = canvas;
                      return int(ErrOk);
                  });
}

int LocalRtcEngine::startPreview()
{
    // Previewing is enough to want local capture outside a channel. Peers are not told, because
    // their record does not depend on it.
    return change("startPreview", {}, [this] { m_previewing = true; }, SyncSource | WakeVideo);
}

int LocalRtcEngine::stopPreview()
{
    return change("stopPreview", {}, [this] { m_previewing = false; }, SyncSource | WakeVideo);
}

int LocalRtcEngine::pauseAudio()
{
    return change("pauseAudio", {}, [this] { m_audioPaused = true; });
}

int LocalRtcEngine::resumeAudio()
{
    return change("resumeAudio", {}, [this] { m_audioPaused = false; });
}

int LocalRtcEngine::enableLastmileTest()
{
    return change("enableLastmileTest", {}, [this] { m_lastmileTest = true; });
}

int LocalRtcEngine::disableLastmileTest()
{
    return change("disableLastmileTest", {}, [this] { m_lastmileTest = false; });
}

int LocalRtcEngine::startScreenCapture(WindowId window, int captureFreq, const Rect* region, int bitrate)
{
    // The region is written to the log in the order top, left, bottom, right and is not stored;
    // the picture size still comes from the encoder configuration.
    const QString regionText = region ? QStringLiteral("{%1,%2,%3,%4}")
                                            .arg(region->top)
                                            .arg(region->left)
                                            .arg(region->bottom)
                                            .arg(region->right)
                                      : QStringLiteral("null");
    // The rate is later divided by in framePeriod, so 0 has to be refused here.
    const bool valid = captureFreq >= 1 && captureFreq <= kMaxFps && bitrate >= 0;
    return change(
        "startScreenCapture", {rtcArg(unsigned(window)), rtcArg(captureFreq), regionText, rtcArg(bitrate)},
        [&] {
            m_screenCapture = true;
            m_screenFps = captureFreq;
            m_screenBitrate = bitrate;
        },
        TellPeers | WakeVideo, valid ? int(ErrOk) : int(ErrInvalidArgument));
}

int LocalRtcEngine::stopScreenCapture()
{
    // Peers are told because the kind of local video may fall back to the camera, or to none,
    // which changes the rate or the sending flag they see.
    return change("stopScreenCapture", {}, [this] { m_screenCapture = false; }, TellPeers | WakeVideo);
}

// Takes ownership of source on every path. Mode 0 removes the current source; another mode needs a
// source, which is initialised before it is stored, so syncExternalSource cannot start it too
// early.
int LocalRtcEngine::setExternalVideoSource(int mode, IExternalVideoSource* source)
{
    const int refusal = change("setExternalVideoSource",
                               {rtcArg(mode), source ? QStringLiteral("source") : QStringLiteral("null")}, [&] {
                                   return mode != 0 && !source ? int(ErrInvalidArgument) : int(ErrOk);
                               });
    if (refusal != ErrOk) {
        delete source; // handed over: the engine owns it even when it refuses it
        return refusal;
    }
    IExternalVideoSource* old = nullptr;
    bool oldStarted = false;
    {
        // The old source and its state are cleared in one step, so a picture it still delivers
        // finds m_externalStarted false and is dropped.
        std::lock_guard<std::mutex> lock(m_mutex);
        old = m_external;
        oldStarted = m_externalStarted;
        m_external = nullptr;
        m_externalStarted = false;
        m_externalMode = 0;
        m_externalFresh = false;
    }
    // Runs unlocked, since onStop and onDispose are foreign code that may call back into the
    // engine.
    disposeExternalSource(old, oldStarted);
    if (mode != 0) {
        // By now the old source is gone, so a refusal leaves the engine without an external source
        // and with mode 0.
        if (!source->onInitialize(&m_consumer)) {
            qCWarning(lcKcRtc) << "external video source refused to initialise";
            source->onDispose();
            delete source;
            return ErrFailed;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_external = source;
        m_externalMode = mode;
    } else {
        // With mode 0 a source is not used, but it was still handed over; deleting null does
        // nothing.
        delete source;
    }
    refreshSelf();
    syncExternalSource();
    wakeVideo();
    return ErrOk;
}

// Ends a source in the order stop, dispose, delete, and skips onStop if it was not started. The
// caller must have detached it from m_external and must not hold m_mutex.
void LocalRtcEngine::disposeExternalSource(IExternalVideoSource* source, bool started)
{
    if (!source)
        return;
    if (started)
        source->onStop();
    source->onDispose();
    delete source;
}

// The one rule for whether local video runs: video and capture are on, and the user is previewing
// or is a broadcaster in a channel. An audience member can therefore still preview. m_mutex must
// be held.
bool LocalRtcEngine::localCaptureWantedLocked() const
{
    return m_initialized && !m_stopping && m_videoEnabled && m_localCapture
        && (m_previewing || (m_joined && m_role == ClientRoleBroadcaster));
}

// Brings the external source in line with localCaptureWantedLocked. It compares the wanted with
// the current state, so it can be called after any change and calls onStart or onStop only on a
// real transition.
void LocalRtcEngine::syncExternalSource()
{
    // Lifecycle calls come from the application's thread only, so they cannot cross.
    IExternalVideoSource* source = nullptr;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_external)
            return;
        const bool wanted = localCaptureWantedLocked();
        if (wanted == m_externalStarted)
            return;
        source = m_external;
        start = wanted;
        // Set before onStart runs, because consumeExternalFrame drops pictures while this is false
        // and a source may deliver its first one from inside onStart.
        m_externalStarted = wanted;
    }
    if (start)
        source->onStart();
    else
        source->onStop();
}

// Copies a picture into the buffer shared with the video thread and wakes it. If the previous
// picture has not been picked up yet, it is overwritten, so the loop gets the newest one. The
// source's buffer is needed only during the call.
void LocalRtcEngine::consumeExternalFrame(const unsigned char* buffer, VideoPixelFormat format, int width,
                                          int height, int rotation, long timestamp)
{
    (void)timestamp;
    if (!buffer || format != VideoPixelI420 || width < 2 || height < 2 || width > kMaxSide || height > kMaxSide) {
        qCWarning(lcKcRtc) << "external frame dropped: not an I420 picture of a usable size";
        return;
    }
    width &= ~1;
    height &= ~1;
    const size_t size = size_t(width) * height * 3 / 2;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Pictures that arrive before the start or after the stop are dropped without a warning,
        // as a source may still be winding down.
        if (!m_externalStarted)
            return;
        if (m_externalFrame.size() != size)
            m_externalFrame.resize(size);
        std::memcpy(m_externalFrame.data(), buffer, size);
        // Size and bytes change under one lock, so the video loop cannot pair a new size with an
        // old picture.
        m_externalWidth = width;
        m_externalHeight = height;
        m_externalRotation = rotation;
        m_externalFresh = true;
        ++m_externalFrames;
    }
    wakeVideo();
}

// Opens a stream and writes its id to streamId only on success. A null pointer is passed on as a
// refusal, so the lambda may write through it.
int LocalRtcEngine::createDataStream(int* streamId, bool reliable, bool ordered)
{
    return change(
        "createDataStream", {rtcArg(reliable), rtcArg(ordered)},
        [&] {
            if (!m_joined)
                return int(ErrNotReady);
            // With five streams open the sixth is refused until the channel is left. Ids go on
            // counting in the next channel, so an old id does not match a new stream there.
            if (m_streams.size() >= kMaxStreams)
                return int(ErrRefused);
            *streamId = m_nextStreamId++;
            m_streams.insert(*streamId);
            return int(ErrOk);
        },
        NoFollowUp, streamId ? int(ErrOk) : int(ErrInvalidArgument));
}

// Sends 1 to 1024 bytes on a stream opened in this channel; 1025 bytes or an empty message is
// refused. The counter goes up before the message reaches the bus, so it counts accepted messages.
int LocalRtcEngine::sendStreamMessage(int streamId, const char* data, size_t length)
{
    const bool valid = data && length > 0 && length <= size_t(kMaxStreamMessageLength);
    const int refused = change(
        "sendStreamMessage",
        {rtcArg(streamId), data ? QString::fromUtf8(data, int(length)) : QStringLiteral("null"),
         rtcArg(unsigned(length))},
        [&] {
            if (!m_joined)
                return int(ErrNotReady);
            if (!m_streams.contains(streamId))
                return int(ErrInvalidArgument);
            ++m_streamMessagesSent;
            return int(ErrOk);
        },
        NoFollowUp, valid ? int(ErrOk) : int(ErrInvalidArgument));
    if (refused)
        return refused;
    // The bus is called after change() has released m_mutex, and it gets its own copy of the
    // bytes.
    m_bus.sendStreamMessage(streamId, QByteArray(data, int(length)));
    return ErrOk;
}

// Turns the layout into JSON, which serves both as the logged argument and as the stored value.
// The text is made before the layout is judged, so a refused layout is logged too.
int LocalRtcEngine::setVideoCompositingLayout(const VideoCompositingLayout& layout)
{
    QJsonArray regions;
    // The pointer is tested in the condition, so a null array with a positive count gives an empty
    // list here and is refused below. A negative count gives no pass and is refused as well.
    for (int i = 0; layout.regions && i < layout.regionCount; ++i) {
        const VideoCompositingRegion& r = layout.regions[i];
        // JSON numbers are doubles, which hold each 32-bit id exactly; going through int would
        // turn large ids negative.
        regions.append(QJsonObject {{"uid", double(r.uid)}, {"x", r.x}, {"y", r.y}, {"width", r.width},
                                    {"height", r.height}, {"zOrder", r.zOrder}, {"alpha", r.alpha},
                                    {"renderMode", r.renderMode}});
    }
    const QString text = toText(QJsonObject {
        {"canvasWidth", layout.canvasWidth},
        {"canvasHeight", layout.canvasHeight},
        {"backgroundColor", layout.backgroundColor ? QJsonValue(QString::fromUtf8(layout.backgroundColor)) : QJsonValue()},
        {"regions", regions},
        {"appData", layout.appData ? QJsonValue(QString::fromUtf8(layout.appData, layout.appDataLength)) : QJsonValue()},
    });
    const bool valid = layout.regionCount >= 0 && (layout.regionCount == 0 || layout.regions);
    return change("setVideoCompositingLayout", {text}, [&] { m_layout = text; }, NoFollowUp,
                  valid ? int(ErrOk) : int(ErrInvalidArgument));
}

int LocalRtcEngine::configPublisher(const PublisherConfiguration& config)
{
    // Null becomes JSON null, which keeps a string that was not given apart from an empty one.
    auto optional = [](const char* text) { return text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue(); };
    const QString text = toText(QJsonObject {
        {"width", config.width},
        {"height", config.height},
        {"framerate", config.framerate},
        {"bitrate", config.bitrate},
        {"defaultLayout", config.defaultLayout},
        {"lifecycle", config.lifecycle},
        {"owner", config.owner},
        {"injectStreamWidth", config.injectStreamWidth},
        {"injectStreamHeight", config.injectStreamHeight},
        {"injectStreamUrl", optional(config.injectStreamUrl)},
        {"publishUrl", optional(config.publishUrl)},
        {"rawStreamUrl", optional(config.rawStreamUrl)},
        {"extraInfo", optional(config.extraInfo)},
    });
    // The && order matters: the pointer is tested before its first character is read.
    const bool valid = config.publishUrl && *config.publishUrl && config.width > 0 && config.height > 0;
    return change("configPublisher", {text}, [&] { m_publisher = text; }, NoFollowUp,
                  valid ? int(ErrOk) : int(ErrInvalidArgument));
}

int LocalRtcEngine::setEngineOption(int option, int value1, int value2, int value3)
{
    return change("setEngineOption", {rtcArg(option), rtcArg(value1), rtcArg(value2), rtcArg(value3)},
                  [&] { m_engineOptions.insert(option, {value1, value2, value3}); });
}

// Applies one named parameter. A known key needs a value of the right type and changes its flag;
// an unknown key changes nothing but is accepted and stored. A refused value leaves the flag and
// the stored parameter as they were.
int LocalRtcEngine::applyParameter(const QString& key, const QJsonValue& value)
{
    auto peerMute = [&](bool video) {
        const QJsonObject o = value.toObject();
        if (!o.value(QLatin1String("uid")).isDouble() || !o.value(QLatin1String("mute")).isBool())
            return int(ErrInvalidArgument);
        const UserId uid = UserId(o.value(QLatin1String("uid")).toDouble());
        // The lookup creates a record for a user not seen yet, so a mute can be set ahead of time;
        // onPeerJoined reuses that record and the mute holds from the first picture.
        RemoteUser& user = m_remotes[uid];
        (video ? user.videoMuted : user.audioMuted) = o.value(QLatin1String("mute")).toBool();
        return int(ErrOk);
    };
    bool selfChanged = false;
    bool captureChanged = false;
    int result = ErrOk;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialized)
            return ErrNotInitialized;
        if (key == QLatin1String("rtc.audio.mute_me") || key == QLatin1String("che.audio.mute_me")) {
            // The comma expression assigns the flag and then yields ErrOk, so the assignment and
            // the result stay in one conditional; with a wrong type nothing is assigned.
            result = value.isBool() ? (m_muteMeAudio = value.toBool(), ErrOk) : ErrInvalidArgument;
        } else if (key == QLatin1String("rtc.video.mute_me")) {
            result = value.isBool() ? (m_muteMeVideo = value.toBool(), ErrOk) : ErrInvalidArgument;
            selfChanged = true;
        } else if (key == QLatin1String("che.video.local.send")) {
            result = value.isBool() ? (m_localSend = value.toBool(), ErrOk) : ErrInvalidArgument;
            selfChanged = true;
        } else if (key == QLatin1String("rtc.video.capture") || key == QLatin1String("che.video.local.capture")) {
            result = value.isBool() ? (m_localCapture = value.toBool(), ErrOk) : ErrInvalidArgument;
            // The capture flag also decides whether the external source runs, so this key alone
            // asks for both follow-ups.
            selfChanged = captureChanged = true;
        } else if (key == QLatin1String("rtc.video.mute_peers")) {
            result = value.isBool() ? (m_muteAllRemoteVideo = value.toBool(), ErrOk) : ErrInvalidArgument;
        } else if (key == QLatin1String("rtc.audio.mute_peers")) {
            result = value.isBool() ? (m_muteAllRemoteAudio = value.toBool(), ErrOk) : ErrInvalidArgument;
        } else if (key == QLatin1String("rtc.video.mute_peer")) {
            result = peerMute(true);
        } else if (key == QLatin1String("rtc.audio.mute_peer")) {
            result = peerMute(false);
        } else if (key == QLatin1String("che.audio.volume_indication")) {
            const QJsonObject o = value.toObject();
            // A negative interval becomes 0, which switches the indication off in housekeeping. An
            // object without a numeric interval is refused.
            result = o.value(QLatin1String("interval")).isDouble()
                ? (m_volumeInterval = std::max(0, o.value(QLatin1String("interval")).toInt()), ErrOk)
                : ErrInvalidArgument;
        } else if (key == QLatin1String("che.video.local.camera_index")) {
            if (!value.isDouble()) {
                result = ErrInvalidArgument;
            } else if (value.toInt() != 1024) { // 1024: keep the camera chosen by id
                const QList<RtcDevice> cameras = m_devices->devices(RtcDeviceRegistry::Video);
                const int index = value.toInt();
                // The index is a position in the current camera list: with two cameras 0 and 1 are
                // valid, while 2 and -1 are refused.
                result = index >= 0 && index < cameras.size()
                    ? m_devices->setCurrent(RtcDeviceRegistry::Video, cameras.at(index).id)
                    : ErrInvalidArgument;
            }
        }
        if (result == ErrOk)
            m_parameters.insert(key, value);
        else
            qCWarning(lcKcRtc) << "parameter" << key << "refused: unexpected value";
    }
    // As in change(), the follow-ups wait until the lock is free because they take it themselves.
    // They run after a refused value too, and then find nothing new.
    if (selfChanged)
        refreshSelf();
    if (captureChanged)
        syncExternalSource();
    wakeVideo();
    return result;
}

// The delivering functions hold m_observerMutex while they call the observer, so this waits for a
// running callback and no later one reaches the old observer. Calling it from inside an observer
// callback would deadlock.
int LocalRtcEngine::registerVideoFrameObserver(IVideoFrameObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_observer = observer;
    return ErrOk;
}

// Builds the record that peers receive; m_mutex must be held. Sending needs the broadcaster role,
// video, capture and sending switched on, no mute and some source of pictures.
RtcPeerInfo LocalRtcEngine::selfInfoLocked() const
{
    RtcPeerInfo info;
    info.uid = m_localUid;
    info.broadcaster = m_role == ClientRoleBroadcaster;
    const LocalKind kind = localKindLocked();
    info.sendsVideo = info.broadcaster && m_videoEnabled && m_localCapture && m_localSend && !m_muteMeVideo
        && kind != LocalKind::None;
    // The size of an external source is known only after its first picture; until then the
    // encoder's size is announced.
    info.width = kind == LocalKind::External && m_externalWidth > 0 ? m_externalWidth : m_encoder.width;
    info.height = kind == LocalKind::External && m_externalHeight > 0 ? m_externalHeight : m_encoder.height;
    info.fps = kind == LocalKind::Screen ? m_screenFps : m_encoder.frameRate;
    return info;
}

// An external source comes before screen capture, and that before the camera. A camera counts only
// while the registry has a current one.
LocalRtcEngine::LocalKind LocalRtcEngine::localKindLocked() const
{
    if (m_external)
        return LocalKind::External;
    if (m_screenCapture)
        return LocalKind::Screen;
    return m_devices->hasCurrent(RtcDeviceRegistry::Video) ? LocalKind::Camera : LocalKind::None;
}

// Sends the changed record to peers. Outside a channel there is nobody to tell, and joinChannel
// hands over a fresh record itself.
void LocalRtcEngine::refreshSelf()
{
    RtcPeerInfo self;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_joined)
            return;
        self = selfInfoLocked();
    }
    m_bus.update(self);
}

// Works out the totals since the join and the rates since the last report. It does not move the
// last values itself; housekeeping does that after reading them. m_mutex must be held.
RtcStats LocalRtcEngine::statsLocked() const
{
    RtcStats stats;
    const auto now = Clock::now();
    stats.duration = unsigned(std::chrono::duration_cast<std::chrono::seconds>(now - m_joinTime).count());
    stats.txBytes = unsigned(m_txBytes);
    stats.rxBytes = unsigned(m_rxBytes);
    const double seconds = kReportIntervalMs / 1000.0;
    // At 640x360 and 15 frames per second a picture counts as 3456 bytes, which makes 103,680
    // bytes in two seconds and so 414 kbit/s. The limit keeps the value within unsigned short.
    stats.txVideoKBitRate = static_cast<unsigned short>(std::min(65535.0, (m_txBytes - m_lastTxBytes) * 8 / 1000.0 / seconds));
    stats.rxVideoKBitRate = static_cast<unsigned short>(std::min(65535.0, (m_rxBytes - m_lastRxBytes) * 8 / 1000.0 / seconds));
    stats.txAudioKBitRate = m_audioEnabled && !m_muteMeAudio ? 48 : 0;
    stats.rxAudioKBitRate = 0;
    for (const auto& entry : m_remotes) {
        // Each user present and not muted adds a fixed 48 kbit/s, so two of them give 96.
        if (entry.second.inChannel && m_audioEnabled && !m_muteAllRemoteAudio && !entry.second.audioMuted)
            stats.rxAudioKBitRate = static_cast<unsigned short>(stats.rxAudioKBitRate + 48);
    }
    stats.txKBitRate = static_cast<unsigned short>(stats.txVideoKBitRate + stats.txAudioKBitRate);
    stats.rxKBitRate = static_cast<unsigned short>(stats.rxVideoKBitRate + stats.rxAudioKBitRate);
    // Starts at 1 for the local user.
    stats.userCount = 1;
    for (const auto& entry : m_remotes)
        stats.userCount += entry.second.inChannel ? 1 : 0;
    return stats;
}

// Queues the periodic reports that are due. It runs in each pass of videoLoop and may hold the
// lock because post() only queues the calls.
void LocalRtcEngine::housekeeping(Clock::time_point now)
{
    // m_mutex held
    if (m_joined && now >= m_nextReport) {
        const RtcStats stats = statsLocked();
        // Moved only after statsLocked has used the old values; the other way round the rates
        // would come out as 0.
        m_lastTxBytes = m_txBytes;
        m_lastRxBytes = m_rxBytes;
        post([stats](IRtcEngineEventHandler* h) { h->onRtcStats(stats); });
        const int tx = m_localTx, rx = m_localRx;
        // 0 stands for the local user; remote users follow under their own ids.
        post([tx, rx](IRtcEngineEventHandler* h) { h->onNetworkQuality(0, tx, rx); });
        for (const auto& entry : m_remotes) {
            if (!entry.second.inChannel)
                continue;
            const UserId uid = entry.first;
            const int rtx = entry.second.txQuality, rrx = entry.second.rxQuality;
            post([uid, rtx, rrx](IRtcEngineEventHandler* h) { h->onNetworkQuality(uid, rtx, rrx); });
        }
        m_nextReport = now + milliseconds(kReportIntervalMs);
    }
    // The test of the last mile reports only outside a channel, where it can share m_nextReport
    // with the statistics.
    if (!m_joined && m_lastmileTest && now >= m_nextReport) {
        post([](IRtcEngineEventHandler* h) { h->onLastmileQuality(1); });
        m_nextReport = now + milliseconds(kReportIntervalMs);
    }
    int testInterval = 0;
    const bool testing = m_devices->isRecordingTestRunning(&testInterval);
    // A running recording test sets the pace and works outside a channel too. Otherwise the
    // interval set by parameter counts, and only in a channel; 0 means no indication.
    const int interval = testing && testInterval > 0 ? testInterval : (m_joined ? m_volumeInterval : 0);
    if (interval > 0 && now >= m_nextVolume) {
        // A muted microphone shows level 0, but a device test shows the real level, since its
        // purpose is to see whether the device picks up sound.
        const int level = (m_muteMeAudio && !testing) ? 0 : m_devices->recordingLevel();
        post([level](IRtcEngineEventHandler* h) {
            // The record lives on the callback's stack, so the handler must copy what it wants to
            // keep.
            AudioVolumeInfo speaker;
            speaker.volume = unsigned(level);
            h->onAudioVolumeIndication(&speaker, 1, level);
        });
        m_nextVolume = now + milliseconds(interval);
    }
}

// The body of the video thread. Each pass decides under m_mutex what is due, then delivers it
// without the lock, because observers may take long or call the engine. With nothing due it sleeps
// until the next deadline or a wake-up.
void LocalRtcEngine::videoLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_nextReport = Clock::now() + milliseconds(kReportIntervalMs);
    while (!m_stopping) {
        const auto now = Clock::now();
        // An idle loop sleeps for 100 ms at most; the volume deadline is not part of nextWake and
        // is noticed through this limit.
        auto nextWake = now + milliseconds(100);
        housekeeping(now);
        nextWake = std::min(nextWake, m_nextReport);

        std::vector<RemoteWork> work;
        if (m_joined) {
            for (auto& entry : m_remotes) {
                RemoteUser& user = entry.second;
                // A rate of 0 or less means no pictures, and framePeriod could not divide by it.
                if (!user.inChannel || !user.sendsVideo || user.video.fps <= 0)
                    continue;
                if (user.nextDue <= now) {
                    RemoteWork item;
                    item.uid = entry.first;
                    item.video = user.video;
                    // Scripted pictures go first, one for each due time; when the queue is empty,
                    // deliverRemote generates a picture.
                    if (!user.pushed.empty()) {
                        item.pushed = std::move(user.pushed.front());
                        user.pushed.pop_front();
                    }
                    // A muted user's picture is still taken from the queue and counted as
                    // received; only the observer does not see it.
                    item.deliver = !m_muteAllRemoteVideo && !user.videoMuted;
                    work.push_back(std::move(item));
                    const auto period = framePeriod(user.video.fps);
                    // Keeps a steady pace without catching up in a burst. At 15 fps the period is
                    // about 67 ms: if a picture due at 0 is handled at 200, the next is due at 200
                    // and not at 67, and the other missed ones are skipped.
                    user.nextDue = std::max(user.nextDue + period, now);
                }
                nextWake = std::min(nextWake, user.nextDue);
            }
        }
        // The pictures and reported sizes are touched only on this thread, so users who left are
        // cleaned up here and not where they leave. Forgetting the size makes onVideoSizeChanged
        // fire again if the user returns.
        if (m_remotesChanged) {
            for (auto it = m_pictures.begin(); it != m_pictures.end();) {
                // The count comes first because operator[] would create a record for a user who is
                // gone.
                if (m_remotes.count(it->first) && m_remotes[it->first].inChannel) {
                    ++it;
                } else {
                    m_reportedSizes.erase(it->first);
                    it = m_pictures.erase(it);
                }
            }
            m_remotesChanged = false;
        }

        LocalKind localKind = LocalKind::None;
        const bool wanted = localCaptureWantedLocked();
        const bool sending = m_joined && m_role == ClientRoleBroadcaster && m_localSend && !m_muteMeVideo;
        // These copies belong to the same moment as the decisions above; the members may change
        // once the lock is released.
        const VideoEncoderConfiguration encoder = m_encoder;
        const UserId localUid = m_localUid;
        if (wanted) {
            const LocalKind kind = localKindLocked();
            if (kind == LocalKind::External) {
                // External pictures are not paced: each goes out when it arrives, and without a
                // new one there is nothing to deliver.
                if (m_externalFresh) {
                    // The swap hands the finished picture to this thread without copying, and the
                    // source fills the other buffer while this one is being delivered.
                    m_localExternal.swap(m_externalFrame);
                    m_externalFrame.resize(m_localExternal.size());
                    m_externalFresh = false;
                    localKind = kind;
                }
            } else if (kind != LocalKind::None) {
                const int fps = kind == LocalKind::Screen ? m_screenFps : encoder.frameRate;
                if (m_nextLocalDue <= now) {
                    localKind = kind;
                    m_nextLocalDue = std::max(m_nextLocalDue + framePeriod(fps), now);
                }
                nextWake = std::min(nextWake, m_nextLocalDue);
            }
        }
        // Read under the same lock as the swap, so they describe the picture just taken and not
        // one that arrives during delivery.
        const int externalWidth = m_externalWidth;
        const int externalHeight = m_externalHeight;

        if (work.empty() && localKind == LocalKind::None) {
            // Releases the lock while waiting. An early or spurious wake-up does no harm, since
            // the next pass works out everything again.
            m_videoWake.wait_until(lock, nextWake);
            continue;
        }
        lock.unlock();
        for (RemoteWork& item : work)
            deliverRemote(item);
        if (localKind == LocalKind::External) {
            // deliverLocal reads the picture size from this record, so an external picture passes
            // its own size in place of the encoder's.
            VideoEncoderConfiguration size = encoder;
            size.width = externalWidth;
            size.height = externalHeight;
            deliverLocal(localKind, localUid, size, sending);
        } else if (localKind != LocalKind::None) {
            deliverLocal(localKind, localUid, encoder, sending);
        }
        // Taken again before the loop condition reads m_stopping.
        lock.lock();
    }
}

// Delivers one remote picture on the video thread. The caller must not hold m_mutex, which is
// taken here twice for short updates; the observer runs between them.
void LocalRtcEngine::deliverRemote(RemoteWork& item)
{
    VideoFrame frame;
    int width = item.video.width;
    int height = item.video.height;
    if (!item.pushed.data.isEmpty()) {
        width = item.pushed.width;
        height = item.pushed.height;
        // The non-const data() gives the byte array its own copy if it is shared, so an observer
        // that writes into the picture does not change the script's bytes.
        unsigned char* base = reinterpret_cast<unsigned char*>(item.pushed.data.data());
        frame.width = width;
        frame.height = height;
        frame.yStride = width;
        frame.uStride = frame.vStride = width / 2;
        frame.yBuffer = base;
        // The planes lie one after another without padding. At 640x360 the U plane starts at byte
        // 230,400 and the V plane at 288,000.
        frame.uBuffer = base + size_t(width) * height;
        frame.vBuffer = frame.uBuffer + size_t(width / 2) * (height / 2);
    } else {
        RtcTestPicture& picture = m_pictures[item.uid];
        // Compared with even sides, so a request for 641x361 matches a picture of 640x360 and goes
        // on moving instead of starting again each time.
        if (picture.width() != (width & ~1) || picture.height() != (height & ~1))
            picture.reset(item.uid, width, height);
        else
            picture.advance();
        frame = picture.frame();
        width = frame.width;
        height = frame.height;
    }
    frame.renderTimeMs = std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
    auto& reported = m_reportedSizes[item.uid];
    // A new entry holds 0x0, so the first picture reports its size; after that only a change does.
    if (reported != std::make_pair(width, height)) {
        reported = {width, height};
        const UserId uid = item.uid;
        post([uid, width, height](IRtcEngineEventHandler* h) { h->onVideoSizeChanged(uid, width, height, 0); });
    }
    const size_t bytes = size_t(width) * height * 3 / 2;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the mute is looked at, so a muted user still adds to the received bytes.
        m_rxBytes += bytes / kEncodingRatio;
    }
    if (!item.deliver)
        return;
    {
        // Held through the callback, which lets registerVideoFrameObserver wait for it to finish.
        std::lock_guard<std::mutex> lock(m_observerMutex);
        if (m_observer)
            m_observer->onRenderVideoFrame(item.uid, frame);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looked up afresh because the user may have left while the lock was free. The count goes up
    // even when no observer is registered.
    auto it = m_remotes.find(item.uid);
    if (it != m_remotes.end())
        ++it->second.delivered;
}

// Delivers one local picture on the video thread: it is built, shown to the observer twice, kept
// for lastLocalPicture and counted. For an external source, encoder carries the size of the
// picture. The caller must not hold m_mutex.
void LocalRtcEngine::deliverLocal(LocalKind kind, UserId uid, const VideoEncoderConfiguration& encoder, bool sending)
{
    VideoFrame frame;
    if (kind == LocalKind::External) {
        const int w = encoder.width, h = encoder.height;
        // The planes are addressed from the given size, so a buffer too small for it would be read
        // past its end.
        if (m_localExternal.size() < size_t(w) * h * 3 / 2)
            return;
        frame.width = w;
        frame.height = h;
        frame.yStride = w;
        frame.uStride = frame.vStride = w / 2;
        frame.yBuffer = m_localExternal.data();
        frame.uBuffer = frame.yBuffer + size_t(w) * h;
        frame.vBuffer = frame.uBuffer + size_t(w / 2) * (h / 2);
    } else {
        // The screen shows as the same kind of picture, marked with id 0.
        const UserId shown = kind == LocalKind::Screen ? 0 : uid;
        if (m_localPicture.width() != (encoder.width & ~1) || m_localPicture.height() != (encoder.height & ~1))
            m_localPicture.reset(shown, encoder.width, encoder.height);
        else
            m_localPicture.advance();
        frame = m_localPicture.frame();
    }
    frame.renderTimeMs = std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
    {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        if (m_observer) {
            // A refusal at either stage drops the picture entirely: it is not kept, reported or
            // counted. The second call gets the frame as the first one left it.
            if (!m_observer->onCaptureVideoFrame(frame))
                return;
            if (!m_observer->onPreEncodeVideoFrame(frame))
                return;
        }
    }
    // Comes after both observer calls, so the kept picture includes their changes.
    keepLastLocal(frame);
    // Uses the frame's size after the observer has had it, and reports it under id 0, the local
    // user.
    if (m_localSize != std::make_pair(frame.width, frame.height)) {
        m_localSize = {frame.width, frame.height};
        const int w = frame.width, h = frame.height, r = frame.rotation;
        post([w, h, r](IRtcEngineEventHandler* handler) { handler->onVideoSizeChanged(0, w, h, r); });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_localFrames;
    // Previewed pictures raise the frame count, but only those sent to the channel add to the
    // bytes.
    if (sending)
        m_txBytes += size_t(frame.width) * frame.height * 3 / 2 / kEncodingRatio;
}

// Stores a packed copy of the frame. An unusable frame is ignored and the previous picture stays.
void LocalRtcEngine::keepLastLocal(const VideoFrame& frame)
{
    const int w = frame.width, h = frame.height;
    if (w < 2 || h < 2 || !frame.yBuffer || !frame.uBuffer || !frame.vBuffer)
        return;
    std::lock_guard<std::mutex> lock(m_lastLocalMutex);
    // At 640x360 this is 230,400 bytes for Y and 57,600 each for U and V, 345,600 in total.
    m_lastLocal.resize(size_t(w) * h + 2 * size_t(w / 2) * (h / 2));
    unsigned char* out = m_lastLocal.data();
    // Copies row by row because the stride may be larger than the width. out is captured by
    // reference and moves on with each row, so the three planes end up one behind the other.
    auto plane = [&out](const unsigned char* in, int stride, int width, int rows) {
        for (int r = 0; r < rows; ++r, out += width)
            std::memcpy(out, in + size_t(r) * size_t(stride), size_t(width));
    };
    plane(frame.yBuffer, frame.yStride, w, h);
    plane(frame.uBuffer, frame.uStride, w / 2, h / 2);
    plane(frame.vBuffer, frame.vStride, w / 2, h / 2);
    m_lastLocalWidth = w;
    m_lastLocalHeight = h;
}

// Returns the size and the bytes under one lock, so they match. Both pointers must be valid.
// Before the first kept picture the result is empty.
QByteArray LocalRtcEngine::lastLocalPicture(int* width, int* height) const
{
    std::lock_guard<std::mutex> lock(m_lastLocalMutex);
    *width = m_lastLocalWidth;
    *height = m_lastLocalHeight;
    // A deep copy: the video thread goes on writing into its own bytes.
    return QByteArray(reinterpret_cast<const char*>(m_lastLocal.data()), int(m_lastLocal.size()));
}

// Called by the bus for a peer. News that arrives outside a channel or carries the own id is
// ignored.
void LocalRtcEngine::onPeerJoined(const RtcPeerInfo& peer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_joined || peer.uid == m_localUid)
            return;
        // Finds or creates the record. An existing one may already hold mutes set by
        // applyParameter, and they stay.
        RemoteUser& user = m_remotes[peer.uid];
        user.fromPeer = true;
        user.sendsVideo = peer.sendsVideo;
        // A peer that sends no video keeps its last known size and rate on record.
        if (peer.sendsVideo)
            user.video = {peer.width, peer.height, peer.fps};
        // A user already present has only been updated; a second onUserJoined would be wrong.
        if (user.inChannel)
            return;
        user.inChannel = true;
        user.nextDue = Clock::now();
        m_remotesChanged = true;
    }
    const UserId uid = peer.uid;
    post([uid](IRtcEngineEventHandler* h) { h->onUserJoined(uid, 0); });
    wakeVideo();
}

void LocalRtcEngine::onPeerUpdated(const RtcPeerInfo& peer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_remotes.find(peer.uid);
        // Users that exist only through scripting are left alone, so a bus message cannot change
        // what a test has set up.
        if (it == m_remotes.end() || !it->second.fromPeer)
            return;
        it->second.sendsVideo = peer.sendsVideo;
        if (peer.sendsVideo)
            it->second.video = {peer.width, peer.height, peer.fps};
    }
    wakeVideo();
}

void LocalRtcEngine::onPeerLeft(UserId uid, bool dropped)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_remotes.find(uid);
        // Only a peer that was announced as present is reported as gone, so each onUserOffline has
        // an onUserJoined before it.
        if (it == m_remotes.end() || !it->second.fromPeer || !it->second.inChannel)
            return;
        m_remotes.erase(it);
        m_remotesChanged = true;
    }
    const UserOfflineReason reason = dropped ? UserOfflineDropped : UserOfflineQuit;
    post([uid, reason](IRtcEngineEventHandler* h) { h->onUserOffline(uid, reason); });
    wakeVideo();
}

void LocalRtcEngine::onPeerStreamMessage(UserId uid, int streamId, const QByteArray& data)
{
    // The lambda holds its own reference to the bytes, so they outlast the bus message; the
    // handler gets a pointer valid during the call.
    post([uid, streamId, data](IRtcEngineEventHandler* h) {
        h->onStreamMessage(uid, streamId, data.constData(), size_t(data.size()));
    });
}

// Test scripting

LocalRtcEngine::Snapshot LocalRtcEngine::snapshot() const
{
    // One lock covers all the fields, so a test does not see half of a change made by another
    // thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    Snapshot s;
    s.initialized = m_initialized;
    s.joined = m_joined;
    s.channel = m_channel;
    s.localUid = m_localUid;
    s.channelProfile = m_channelProfile;
    s.clientRole = m_role;
    s.audioEnabled = m_audioEnabled;
    s.videoEnabled = m_videoEnabled;
    s.previewing = m_previewing;
    s.audioPaused = m_audioPaused;
    s.screenCapturing = m_screenCapture;
    s.externalMode = m_externalMode;
    s.externalStarted = m_externalStarted;
    s.externalFrames = m_externalFrames;
    s.externalWidth = m_externalWidth;
    s.externalHeight = m_externalHeight;
    s.encoder = m_encoder;
    s.localCanvas = m_localCanvas;
    for (const auto& entry : m_remotes) {
        // Users on record but absent, such as those scripted before a join, are left out.
        if (entry.second.inChannel)
            s.remoteUsers.append(entry.first);
    }
    s.localFrames = m_localFrames;
    s.streamMessagesSent = m_streamMessagesSent;
    s.layout = m_layout;
    s.publisher = m_publisher;
    return s;
}

QJsonValue LocalRtcEngine::parameter(const QString& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Holds the values applyParameter accepted, including those of keys it does not know.
    return m_parameters.value(key);
}

// Adds or updates a test user. In a channel a new user is announced at once; outside one the
// record waits and joinChannel announces it. Calling it again changes the video without a second
// announcement.
void LocalRtcEngine::scriptRemoteUser(UserId uid, const RemoteVideo& video, bool sendsVideo)
{
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        RemoteUser& user = m_remotes[uid];
        user.scripted = true;
        user.sendsVideo = sendsVideo;
        user.video = video;
        if (m_joined && !user.inChannel) {
            user.inChannel = true;
            user.nextDue = Clock::now();
            announce = true;
        }
        m_remotesChanged = true;
    }
    if (announce)
        post([uid](IRtcEngineEventHandler* h) { h->onUserJoined(uid, 0); });
    wakeVideo();
}

// Erases the record with its mutes, waiting pictures and counter. The handler is told only if the
// user was in the channel, and an unknown id is ignored.
void LocalRtcEngine::scriptRemoteUserLeft(UserId uid, UserOfflineReason reason)
{
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_remotes.find(uid);
        if (it == m_remotes.end())
            return;
        announce = it->second.inChannel;
        m_remotes.erase(it);
        m_remotesChanged = true;
    }
    if (announce)
        post([uid, reason](IRtcEngineEventHandler* h) { h->onUserOffline(uid, reason); });
    wakeVideo();
}

void LocalRtcEngine::pushRemoteFrame(UserId uid, const QByteArray& i420, int width, int height)
{
    // Requires even sides and the exact size: 4x4 needs 24 bytes, 16 for Y and 4 each for U and V.
    // deliverRemote places its plane pointers by this size without a further check.
    if (width < 2 || height < 2 || (width & 1) || (height & 1) || i420.size() != width * height * 3 / 2) {
        qCWarning(lcKcRtc) << "scripted frame refused: not an I420 picture of" << width << "x" << height;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_remotes.find(uid);
        if (it == m_remotes.end())
            return;
        // Each picture waits for one due time of the user, so three pushed at 15 fps take about
        // 200 ms. They stay queued while the user is absent or sends no video.
        it->second.pushed.push_back({i420, width, height});
    }
    wakeVideo();
}

quint64 LocalRtcEngine::framesDelivered(UserId uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_remotes.find(uid);
    // Starts again from 0 when a user's record has been erased and made anew.
    return it == m_remotes.end() ? 0 : it->second.delivered;
}

// Only queues the callback; the engine's own counters and report times stay as they are.
void LocalRtcEngine::emitRtcStats(const RtcStats& stats)
{
    post([stats](IRtcEngineEventHandler* h) { h->onRtcStats(stats); });
}

// Stores the values and reports them at once; housekeeping then repeats them with each periodic
// report. An id of 0 means the local user, and an unknown user is ignored without a callback.
void LocalRtcEngine::setNetworkQuality(UserId uid, int tx, int rx)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (uid == 0) {
            m_localTx = tx;
            m_localRx = rx;
        } else {
            auto it = m_remotes.find(uid);
            if (it == m_remotes.end())
                return;
            it->second.txQuality = tx;
            it->second.rxQuality = rx;
        }
    }
    post([uid, tx, rx](IRtcEngineEventHandler* h) { h->onNetworkQuality(uid, tx, rx); });
}

void LocalRtcEngine::emitAudioVolume(int totalVolume)
{
    post([totalVolume](IRtcEngineEventHandler* h) {
        AudioVolumeInfo speaker;
        // A negative number converted to unsigned would become huge, so the speaker's volume stops
        // at 0. The total is passed on as given: -5 yields a volume of 0 and a total of -5.
        speaker.volume = unsigned(std::max(0, totalVolume));
        h->onAudioVolumeIndication(&speaker, 1, totalVolume);
    });
}

// Reports a rejoin with the current channel and id without changing any state; outside a channel
// it does nothing.
void LocalRtcEngine::emitRejoin()
{
    QByteArray name;
    UserId uid = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_joined)
            return;
        name = m_channel.toUtf8();
        uid = m_localUid;
    }
    post([name, uid](IRtcEngineEventHandler* h) { h->onRejoinChannelSuccess(name.constData(), uid, 0); });
}

void LocalRtcEngine::emitError(int error, const QString& message)
{
    // Converted before queuing, so the bytes belong to the lambda and stay valid until the handler
    // has run.
    const QByteArray text = message.toUtf8();
    post([error, text](IRtcEngineEventHandler* h) { h->onError(error, text.constData()); });
}

} // namespace kcrtc
