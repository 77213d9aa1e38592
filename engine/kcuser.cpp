/*
 * Keeps one participant's state and sends each operation where that participant can carry it out:
 * for the local user mostly straight to the engine or the video source manager, for another
 * classroom mostly as an event message through m_manager. Decoded pictures take their own path:
 * receiveVideoFrame copies the planes into a pool buffer and emitFrame hands that buffer on by
 * reference. g_frameLock covers the pool, the first-picture flag and the statistics; the other
 * members are read and written without it. Role, audience and mute flags are separate fields that
 * the methods update independently, so changing one does not imply the others.
 */
#include "kcuser.h"

#include "kccurrentengine.h"
#include "kcengineconstants.h"
#include "kcenginelog.h"
#include "kceventmessage.h"
#include "kcframekeeper.h"
#include "kcstreamcopy.h"

#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <ikcvideosourcemanager.h>
#include <videoframe.h>

#include <QJsonArray>
#include <QMetaMethod>
#include <QTimer>

#include <mutex>

using namespace KcEngineConstants;

namespace {

// One lock for the pictures of every user of the process.
QMutex g_frameLock;

} // namespace

void KcUser::registerTypes()
{
    // Queued connections can carry these types only once they are registered; every constructor
    // asks for it, and the flag makes it happen once per process, even with users built on several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<UserStatus>("UserStatus");
        qRegisterMetaType<NetworkQuality>("NetworkQuality");
        qRegisterMetaType<KcFrameRef>("KcFrameRef");
        qRegisterMetaType<IKcUser*>("IKcUser*");
    });
}

// The pool made here means receiveVideoFrame skips its own pool creation, which is the only place
// that raises m_firstFramePending.
KcUser::KcUser(int uid, IKcClassRoomManager* manager, QObject* parent)
    : QObject(parent)
    , m_uid(uid)
    , m_isLocal(true)
    , m_status(UserStatusActive)
    , m_framePool(new KcFramePool(size_t(kBroadcasterFrameBytes)))
    , m_manager(manager)
{
    registerTypes();
}

// The uid must be a JSON string: "42" gives 42, while the number 42 gives 0, because toString() is
// empty for a non-string value. No pool is made yet, since its buffer size depends on the role
// when the first picture comes.
KcUser::KcUser(const QJsonObject& record, int role, bool present, bool isLocal, IKcClassRoomManager* manager,
               QObject* parent)
    : QObject(parent)
    , m_uid(record.value(QLatin1String("uid")).toString().toInt())
    , m_isLocal(isLocal)
    , m_status(present ? UserStatusActive : UserStatusLeft)
    , m_record(record)
    , m_role(role)
    , m_manager(manager)
{
    registerTypes();
    if (role == 0) {
        m_isAudience = 0;
        m_isAudioMuted = m_isVideoMuted = false;
    } else if (role == 1) {
        m_isAudience = 1;
        m_isAudioMuted = m_isVideoMuted = true;
    }
    // The record nests the sources as an object, such as {"list": ["a", "b"], "curSource": "b"}; a
    // missing key leaves the list or the current source empty.
    const QJsonObject sources = record.value(QLatin1String("videoSourceList")).toObject();
    for (const QJsonValue& id : sources.value(QLatin1String("list")).toArray())
        m_videoSourceList.append(id.toString());
    m_currentVideoSource = sources.value(QLatin1String("curSource")).toString();
}

KcUser::~KcUser()
{
    // A receiveVideoFrame that already holds the lock finishes its copy before the pool is
    // released.
    QMutexLocker lock(&g_frameLock);
    m_framePool.reset(); // slots still held by receivers live on until they drop them
}

QObject* KcUser::getObject()
{
    return this;
}

// Only the record and the uid change: role, mute flags and video sources keep what the constructor
// or the setters gave them.
void KcUser::setUserInfo(const QJsonObject& record)
{
    m_record = record;
    m_uid = record.value(QLatin1String("uid")).toString().toInt();
    m_name.clear();
}

QJsonObject KcUser::getUserInfo()
{
    return m_record;
}

int KcUser::getRole()
{
    return m_role;
}

// Changes local state only, with no message and no signal. Any role is stored, but just 0 and 1
// set the audience and mute flags and return 0; role 3, for instance, leaves the flags alone and
// returns 2.
int KcUser::setRole(const int& role)
{
    m_role = role;
    if (role == 1) {
        m_isAudience = 1;
        m_isAudioMuted = m_isVideoMuted = true;
        return 0;
    }
    if (role == 0) {
        m_isAudience = 0;
        m_isAudioMuted = m_isVideoMuted = false;
        return 0;
    }
    return role - 1;
}

void KcUser::setNetworkQuality(const NetworkQuality& quality)
{
    m_networkQuality = quality;
    emit signalNetworkQuality(quality);
}

NetworkQuality KcUser::getNetworkQuality()
{
    return m_networkQuality;
}

QString KcUser::getName()
{
    return m_name;
}

int KcUser::getUid()
{
    return m_uid;
}

UserStatus KcUser::getStatus()
{
    return m_status;
}

void KcUser::setStatus(const UserStatus& status)
{
    // Repeating the current status emits nothing. Leaving mutes the audio and announces that
    // before the status itself; becoming active again does not unmute it.
    if (status == m_status)
        return;
    m_status = status;
    if (status == UserStatusLeft) {
        m_isAudioMuted = true;
        emit signalOnAudioMuted(true);
    }
    emit signalUserStatus(status);
}

bool KcUser::setupVideoView(WId view)
{
    IKcEngine* engine = currentEngine();
    return m_isLocal ? engine->setupLocalView(view) : engine->setupRemoteView(view, unsigned(m_uid));
}

int KcUser::setHandup(bool up)
{
    m_isHandup = up;
    emit signalOnUserHandup(up);
    return 0;
}

bool KcUser::isHandup()
{
    return m_isHandup;
}

// Works on its own copy of the property and replaces any uid already in it. The uid goes out as a
// number, although the user record holds it as a string.
QJsonObject KcUser::withUid(QJsonObject property) const
{
    property.insert(QStringLiteral("uid"), m_uid);
    return property;
}

// Records the new role in m_isAudience only; getRole keeps returning what setRole or the
// constructor stored.
int KcUser::switchRole(const int& role)
{
    if (m_isLocal) {
        currentEngine()->setClientRole(role == 0);
    } else {
        // Another classroom whose audio is on stays a broadcaster even as audience: role 1 with
        // audio on sends isBroadcaster true and isMuteVideo true, and with audio muted it sends
        // isBroadcaster false.
        const bool broadcaster = role == 0 || !m_isAudioMuted;
        sendMessage(kcEventMessage(QLatin1String(kUserSwitchRole),
                                   withUid({{"isBroadcaster", broadcaster},
                                            {"isMuteAudio", m_isAudioMuted},
                                            {"isMuteVideo", role != 0}})));
        m_isVideoMuted = role != 0;
    }
    m_isAudience = role;
    return 0;
}

int KcUser::isAudience()
{
    return m_isAudience;
}

int KcUser::sendMessage(const QJsonObject& message)
{
    // Without a manager the message is dropped, and the result is 0 all the same.
    if (m_manager)
        m_manager->sendMessage(message);
    return 0;
}

// The result reports the local engine call alone; for another classroom it is false even though
// the message was handed over. The stored state and the signal follow the request in both cases.
bool KcUser::muteAudio(const bool& mute)
{
    bool result = false;
    if (m_isLocal) {
        result = currentEngine()->muteLocalAudio(mute) == 0;
    } else {
        // Unmuting makes the user a broadcaster. Muting keeps that only for an interactive user or
        // one with m_isAudience 0, so a plain audience member goes back to isBroadcaster false.
        const bool broadcaster = mute ? (m_isInteractive || m_isAudience == 0) : true;
        sendMessage(kcEventMessage(QLatin1String(kUserSwitchRole),
                                   withUid({{"isMuteAudio", mute},
                                            {"isMuteVideo", m_isInteractive ? false : m_isVideoMuted},
                                            {"isBroadcaster", broadcaster}})));
    }
    m_isAudioMuted = mute;
    emit signalOnAudioMuted(mute);
    return result;
}

bool KcUser::muteVideo(const bool& mute)
{
    // The lambda copies mute because the reference may be gone when the timer fires, and with this
    // as context the call is cancelled if the user is deleted first. The false result comes back
    // before the engine has been asked.
    if (m_isLocal) {
        // The source switch that usually comes with it settles first.
        QTimer::singleShot(kLocalVideoMuteDelayMs, this, [mute] { currentEngine()->muteLocalVideo(mute); });
        return false;
    }
    return currentEngine()->muteRemoteVideo(unsigned(m_uid), mute) == 0;
}

bool KcUser::isVideoMuted()
{
    return m_isVideoMuted;
}

bool KcUser::isAudioMuted()
{
    return m_isAudioMuted;
}

bool KcUser::setHighVideoStream(const bool&)
{
    if (m_isLocal)
        currentEngine()->setLowStreamParameter(0);
    else
        currentEngine()->setRemoteVideoStreamType(unsigned(m_uid), 0);
    return false;
}

// The lock is held from the pool check to the end of the emit, so pictures of all users are copied
// one at a time.
void KcUser::receiveVideoFrame(const VideoFrame* frame, const bool& isNormalData)
{
    QMutexLocker lock(&g_frameLock);
    // The capacity is fixed by the role at the first call; a later setRole does not resize the
    // pool. For other roles the early return also swallows the null frame handled below.
    if (!m_framePool) {
        const int capacity = m_role == 0 ? kBroadcasterFrameBytes : m_role == 1 ? kAudienceFrameBytes : 0;
        if (capacity == 0)
            return; // no buffer for other roles: nothing is shown
        m_framePool.reset(new KcFramePool(size_t(capacity)));
        m_firstFramePending = true;
    }
    if (!frame) {
        // A null frame is passed on as a reference without pixels and with size 0 x 0. It takes no
        // buffer, but it uses up the first-picture flag and counts as emitted.
        const bool first = m_firstFramePending;
        m_firstFramePending = false;
        emitFrame(KcFrameRef(nullptr, 0, 0, isNormalData, first));
        return;
    }
    if (frame->height <= 0 || frame->yStride <= 0 || !frame->yBuffer || !frame->uBuffer || !frame->vBuffer) {
        qCWarning(lcKcEngine) << "picture of user" << m_uid << "dropped: no planes or no size";
        ++m_frameStats.dropped;
        return;
    }
    // The picture is taken as wide as its Y stride, with chroma planes of half that width.
    const int width = frame->yStride;
    const int height = frame->height;
    // A stride of 640 and a height of 480 give chroma planes of 320 x 240, so 307200 + 2 * 76800 =
    // 460800 bytes. Odd sizes round down: 5 luma rows have 2 chroma rows.
    const int chromaWidth = width / 2;
    const int chromaRows = height / 2;
    // Widening before the multiplication keeps large sizes from overflowing int.
    const size_t lumaBytes = size_t(width) * height;
    const size_t chromaBytes = size_t(chromaWidth) * chromaRows;
    const size_t bytes = lumaBytes + 2 * chromaBytes;
    // Must come before the copy, which does no bounds check of its own. The warning appears once
    // per user, while later oversize pictures only raise the dropped count.
    if (bytes > m_framePool->capacity()) {
        if (!m_oversizeLogged)
            qCWarning(lcKcEngine) << "picture of user" << m_uid << "is" << width << "x" << height << "(" << bytes
                                  << "bytes), more than its buffer of" << m_framePool->capacity()
                                  << "bytes: such pictures are dropped";
        m_oversizeLogged = true;
        ++m_frameStats.dropped;
        return;
    }
    std::shared_ptr<unsigned char> pixels = m_framePool->acquire(bytes);
    if (!pixels) {
        ++m_frameStats.dropped; // every buffer is still with the receivers: they are behind
        return;
    }
    // The one copy of the picture, straight into the buffer the receivers will hold.
    unsigned char* out = pixels.get();
    KcStreamCopy::copy(out, frame->yBuffer, lumaBytes);
    // U and V are packed behind the luma, so padding at the end of their source rows is skipped:
    // with a stride of 384 and a chroma width of 320, 64 bytes per row are left out. A stride that
    // is not positive is taken to mean packed rows. For 640 x 480, U starts at byte 307200 and V
    // at 384000.
    KcStreamCopy::copyRows(out + lumaBytes, frame->uBuffer, size_t(chromaWidth), size_t(chromaRows),
                           size_t(frame->uStride > 0 ? frame->uStride : chromaWidth));
    KcStreamCopy::copyRows(out + lumaBytes + chromaBytes, frame->vBuffer, size_t(chromaWidth), size_t(chromaRows),
                           size_t(frame->vStride > 0 ? frame->vStride : chromaWidth));
    // Cleared only once a picture is really delivered: dropped ones return earlier and leave the
    // flag for the next.
    const bool first = m_firstFramePending;
    m_firstFramePending = false;
    m_frameStats.maxInUse = std::max(m_frameStats.maxInUse, m_framePool->inUse());
    emitFrame(KcFrameRef(std::move(pixels), unsigned(width), unsigned(height), isNormalData, first));
}

void KcUser::emitFrame(const KcFrameRef& frame)
{
    // g_frameLock held
    ++m_frameStats.emitted;
    // Directly connected slots run here in the calling thread with g_frameLock held. They must not
    // call frameStats or framesInUse, which take the same non-recursive lock and would never
    // return.
    emit signalVideoFrame(frame);
    static const QMetaMethod legacy = QMetaMethod::fromSignal(&KcUser::signlOnRecevieVideoFrame);
    // With nobody on the pointer signal, no call is queued and the picture is not held any longer
    // than signalVideoFrame's receivers need it.
    if (!isSignalConnected(legacy))
        return;
    // The pointer signal runs in this object's thread while the call holds the picture (a call
    // dropped with a deleted user emits nothing). Then the thread's keeper holds it behind the
    // deliveries just queued in this thread, so that it outlives them even when the user goes
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, frame] {
            // The const_cast only suits the signal's signature. Receivers of signalVideoFrame may
            // be reading the same bytes, so slots must not write through the pointer.
            emit signlOnRecevieVideoFrame(const_cast<uchar*>(frame.data()), frame.width(), frame.height(),
                                          frame.isNormalData(), frame.isFirstFrame());
            KcFrameKeeper::forCurrentThread()->holdBehindQueued(frame);
        },
        Qt::QueuedConnection);
}

KcUser::FrameStats KcUser::frameStats() const
{
    // Copied under the lock, so the three figures belong to the same moment.
    QMutexLocker lock(&g_frameLock);
    return m_frameStats;
}

int KcUser::framesInUse() const
{
    QMutexLocker lock(&g_frameLock);
    // A user made from a record has no pool until its first picture, which counts as none in use.
    return m_framePool ? m_framePool->inUse() : 0;
}

int KcUser::setSignalInfo(const QJsonObject& info)
{
    emit signalSignalInfo(info);
    return 0;
}

void KcUser::setInteractive(bool start)
{
    const QString school = m_record.value(QLatin1String("defaultSchoolName")).toString();
    if (start) {
        m_isInteractive = true;
        sendMessage(kcEventMessage(QLatin1String(kUserInteractive),
                                   withUid({{"isBroadcaster", true},
                                            {"isMuteAudio", false},
                                            {"isMuteVideo", false},
                                            {"isStart", true},
                                            {"defaultSchoolName", school}})));
        m_isAudioMuted = false;
    } else {
        // m_isAudience and m_isVideoMuted are untouched by the start, so the stop message can
        // restore them: an audience member with muted video is sent as an unmuted broadcaster at
        // the start, and as isBroadcaster false with isMuteVideo true at the end. The audio ends
        // up muted even for a broadcaster.
        const bool wasBroadcaster = m_isAudience == 0;
        m_isInteractive = false;
        sendMessage(kcEventMessage(QLatin1String(kUserInteractive),
                                   withUid({{"isBroadcaster", wasBroadcaster},
                                            {"isMuteAudio", true},
                                            {"isMuteVideo", m_isVideoMuted},
                                            {"isStart", false},
                                            {"defaultSchoolName", school}})));
        m_isAudioMuted = true;
    }
    // The manager's engine is preferred and the current one serves only without a manager; if
    // there is none, state, message and signal still go through.
    IKcEngine* engine = m_manager ? m_manager->getCurrentEngine() : currentEngine();
    if (engine)
        engine->userInteractive(m_uid, start);
    emit signalOnAudioMuted(m_isAudioMuted);
}

int KcUser::setVideoSourceList(const QStringList& list)
{
    m_videoSourceList = list;
    return 0;
}

// Returns 0 only when a message went to another classroom that lists the source. A local switch
// returns -1 whether or not it changed anything, and the signal is emitted in every case, also for
// an unlisted source.
int KcUser::switchVideoSource(const QString& source, bool apply)
{
    int result = -1;
    if (m_isLocal) {
        IKcVideoSourceManager* sources = m_manager ? m_manager->getVideoSourceManager() : nullptr;
        // Read before switchScenario below, which may change what the manager reports. It is
        // stored even if the source turns out to be the current one.
        if (apply && sources)
            m_previousVideoSource = sources->getCurrentScenario();
        if (source != m_currentVideoSource) {
            m_currentVideoSource = source;
            if (sources)
                sources->switchScenario(source);
        }
    } else if (m_videoSourceList.contains(source)) {
        sendMessage(kcEventMessage(QLatin1String(kSwitchVideoSource), withUid({{"videoSource", source}})));
        result = 0;
        // Only a move to the booth remembers the previous source, and this must happen before
        // m_currentVideoSource is overwritten. The nested call passes apply as true, so the local
        // user also remembers its own scenario.
        if (source == QLatin1String(kScenarioBooth)) {
            m_previousVideoSource = m_currentVideoSource;
            // The booth picture of another classroom is shown beside our desktop.
            if (IKcUser* local = m_manager ? m_manager->getLocalUser() : nullptr)
                local->switchVideoSource(QLatin1String(kScenarioDesktop), true);
        }
        m_currentVideoSource = source;
    }
    emit signalSwitchVideo(source);
    return result;
}

QStringList KcUser::getVideoSourceList()
{
    // The stored list serves other classrooms only; the local one is asked from the source manager
    // each time.
    if (!m_isLocal)
        return m_videoSourceList;
    IKcVideoSourceManager* sources = m_manager ? m_manager->getVideoSourceManager() : nullptr;
    return sources ? sources->getScenarioList() : QStringList();
}

QString KcUser::getCurrentVideoSource()
{
    // For the local user this getter also refreshes the stored value, which switchVideoSource
    // compares against to skip a repeated switch. Without a source manager the last stored value
    // is returned.
    if (m_isLocal) {
        if (IKcVideoSourceManager* sources = m_manager ? m_manager->getVideoSourceManager() : nullptr)
            m_currentVideoSource = sources->getCurrentScenario();
    }
    return m_currentVideoSource;
}

// Only records the source: nothing is switched, sent or signalled. For the local user the next
// getCurrentVideoSource replaces it when a source manager exists.
bool KcUser::setCurrentVideoSource(const QString& source)
{
    m_currentVideoSource = source;
    return true;
}

void KcUser::rotateVideo(const int& rotation)
{
    if (m_isLocal) {
        if (m_manager)
            m_manager->rotateVisualizer(rotation);
        return;
    }
    // The receiver has to look the angle up under this exact key, roate.
    sendMessage(kcEventMessage(QLatin1String(kRotateVideoSource), withUid({{"roate", rotation}})));
}

QString KcUser::getPreviousVideoSource()
{
    return m_previousVideoSource;
}
