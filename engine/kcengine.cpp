/*
 * Wraps one RTC SDK engine and turns the program's requests into SDK calls or JSON parameter
 * texts. The constructor creates and configures the SDK engine, and methods that need it first
 * check that the pointer is not null. Parameter changes pass through withParameters, which borrows
 * the SDK's parameter interface for a single call. Shutdown may come from the destructor or from
 * the end of the application; in the second case the object lives on with a null SDK pointer, and
 * later calls end at those checks.
 */
#include "kcengine.h"

#include "kcenginefactory.h"
#include "kcengineeventhandler.h"
#include "kcenginelog.h"
#include "kcengineconstants.h"
#include "kcextendvideoframeobserver.h"
#include "kcscreensharelauncher.h"

#include <ikcdeviceaudioinput.h>
#include <ikcdevicecamera.h>
#include <ikcdevicemanger.h>
#include <iexternalvideosource.h>
#include <irtcengine.h>
#include <irtcparameter.h>
#include <ivideoframeobserver.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVariant>

#include <cstdarg>
#include <cstdio>

namespace {

// Parameter texts are formatted into this many bytes; at most two less remain as text.
constexpr int kParameterBuffer = 512;
constexpr int kResultNoEngine = -1;
// Tells a missing parameter interface apart from a missing engine, which gives -1.
constexpr int kResultNoParameters = -7;
// Capture rate and bitrates of screen and desktop capture.
constexpr int kScreenCaptureRate = 15;
constexpr int kScreenCaptureBitrate = 3000;
constexpr int kDesktopCaptureBitrate = 3000000;

// Variadic calls pass a bool as an int, which does not fit %s, so flags are turned into JSON words
// first. The literals live for the whole program, so the pointer stays valid.
const char* boolText(bool value)
{
    return value ? "true" : "false";
}

// Live engines, for the shutdown at the end of the application object (GUI thread only).
QSet<KcEngine*>& liveEngines()
{
    // Built on first use, so the set exists even if an engine is created during the static
    // initialisation of another source file.
    static QSet<KcEngine*> engines;
    return engines;
}

// The whole desktop: on this platform the capture takes window 0 as the desktop.
kcrtc::WindowId desktopWindow()
{
    return 0;
}

} // namespace

// Joins the live set, creates the SDK engine and then applies the defaults. The results of the
// settings are dropped, so a refused one does not stop construction.
KcEngine::KcEngine()
{
    static bool shutdownRegistered = false;
    // The flag is set only once an application object exists, so an engine made earlier leaves the
    // registration to a later one. Both hooks may fire in one run; the second finds the SDK
    // pointers null and does nothing.
    if (!shutdownRegistered && QCoreApplication::instance()) {
        // The SDK's threads call into the program (the event sink, the users, the application's
        // properties and screens). A program takes those down after its event loop, so the SDK
        // stops when the loop ends; the post routine covers a program that never ran one.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &KcEngine::shutdownAll);
        qAddPostRoutine(&KcEngine::shutdownAll);
        shutdownRegistered = true;
    }
    liveEngines().insert(this);
    initialize();
    withParameters([](kcrtc::IRtcParameter* p) { return p->setString("che.video.localViewMirrorSetting", "disableMirror"); });
    withParameters([](kcrtc::IRtcParameter* p) { return p->setInt("che.hardware_encoding", 2); });
    if (m_rtcEngine) {
        m_rtcEngine->setChannelProfile(kcrtc::ChannelProfileLiveBroadcasting);
        m_rtcEngine->enableVideo();
        m_rtcEngine->setClientRole(kcrtc::ClientRoleBroadcaster);
    }
    // The formatted text is {"rtc.dual_stream_mode":true,"che.video.enableLowBitRateStream":1}:
    // the first value is a JSON word, the second a number.
    setParameters("{\"rtc.dual_stream_mode\":%s,\"che.video.enableLowBitRateStream\":%d}", "true", 1);
    setParameters("{\"rtc.video.web_h264_interop_enable\":%s,\"che.video.web_h264_interop_enable\":%s}", "true", "true");
    setParameters("{\"che.video.lowBitRateStreamParameter\":{\"width\":320,\"height\":180,\"frameRate\":15,\"bitRate\":140}}");
    withParameters([](kcrtc::IRtcParameter* p) { return p->setString("che.video.localViewMirrorSetting", "disableMirror"); });
    setParameters("{\"che.audio.AESforSpeaker\":false}");
    setParameters("{\"che.audio.enable.aec\":true}");
    setParameters("{\"che.audio.enable.ns\":true}");
    setParameters("{\"che.audio.enable.agc\":false}");
    setParameters("{\"che.audio.aec.delay.type\":1}");
}

// Leaving the live set first keeps shutdownAll from meeting a deleted engine. The event handler
// goes last, because the SDK may call it until release has returned.
KcEngine::~KcEngine()
{
    liveEngines().remove(this);
    shutdownSdk();
    delete m_eventHandler;
}

// The observer must be unregistered while the engine still exists, since the media interface is
// queried from it. The null pointer left at the end makes a second call harmless, as when the
// destructor runs after shutdownAll.
void KcEngine::shutdownSdk()
{
    unregisterVideoFrameObserver();
    delete m_frameObserver;
    m_frameObserver = nullptr;
    if (m_rtcEngine) {
        m_rtcEngine->stopPreview();
        m_rtcEngine->leaveChannel();
        m_rtcEngine->release(false); // stops the SDK's threads: no callback reaches the handler after it
        m_rtcEngine = nullptr;
    }
}

void KcEngine::shutdownAll()
{
    // Loops over a copy, so a change to the live set during the shutdown cannot disturb the
    // iteration. The engine objects are not deleted here; their owners still do that.
    const QSet<KcEngine*> engines = liveEngines();
    for (KcEngine* engine : engines)
        engine->shutdownSdk();
}

// Gives width, height, frame rate and the HD flag. 33 is 640x360 at 30, 60 and 62 are 1920x1080 at
// 24 with HD on, and every other number, such as 50, falls back to 1280x720 at 24.
KcEngine::Profile KcEngine::profile(int number)
{
    if (number == 33)
        return {640, 360, 30, false};
    if (number == 60 || number == 62)
        return {1920, 1080, 24, true};
    return {1280, 720, 24, false};
}

// Queries the parameter interface, runs the call at once and releases the reference. Because the
// call ends before this method returns, a lambda may capture locals by reference, but it must not
// keep the pointer. The result is -1, -7 or whatever the call returned.
int KcEngine::withParameters(const std::function<int(kcrtc::IRtcParameter*)>& call)
{
    if (!m_rtcEngine)
        return kResultNoEngine;
    void* inter = nullptr;
    if (m_rtcEngine->queryInterface(kcrtc::InterfaceParameter, &inter) != 0 || !inter)
        return kResultNoParameters;
    auto* parameters = static_cast<kcrtc::IRtcParameter*>(inter);
    const int result = call(parameters);
    parameters->release();
    return result;
}

// The format goes through vsnprintf, so a literal percent sign must be doubled and each argument
// must match its specifier; a QString cannot be passed.
int KcEngine::setParameters(const char* format, ...)
{
    char text[kParameterBuffer];
    va_list args;
    va_start(args, format);
    // With a size of 511 at most 510 characters fit before the terminator. A longer text would be
    // cut and lose its closing braces, so parameter texts must stay within that.
    std::vsnprintf(text, kParameterBuffer - 1, format, args);
    va_end(args);
    return withParameters([&text](kcrtc::IRtcParameter* p) { return p->setParameters(text); });
}

// Here the key travels apart and the text is only its value, whereas setParameters takes one JSON
// object with the keys inside. The buffer limit is the same.
int KcEngine::setObject(const char* key, const char* format, ...)
{
    char text[kParameterBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kParameterBuffer - 1, format, args);
    va_end(args);
    return withParameters([key, &text](kcrtc::IRtcParameter* p) { return p->setObject(key, text); });
}

kcrtc::IRtcEngine* KcEngine::getRtcEngine()
{
    return m_rtcEngine;
}

QObject* KcEngine::getObject()
{
    return this;
}

int KcEngine::setEngineOption(const int& a, const int& b, const int& c, const int& d)
{
    return m_rtcEngine ? m_rtcEngine->setEngineOption(a, b, c, d) : kResultNoEngine;
}

// The HD flag is stored before the engine check, so isHD() and the screen-share record follow the
// last requested profile even without an engine. Profile 60, for example, sets the flag and asks
// for 1920x1080 at 24 frames.
int KcEngine::setVideoProfile(const int& number)
{
    const Profile p = profile(number);
    m_isHD = p.hd;
    if (!m_rtcEngine)
        return kResultNoEngine;
    kcrtc::VideoEncoderConfiguration config;
    config.width = p.width;
    config.height = p.height;
    config.frameRate = p.fps;
    config.bitrate = kcrtc::kCompatibleBitrate;
    config.minBitrate = kcrtc::kDefaultMinBitrate;
    config.orientationMode = 0;
    return m_rtcEngine->setVideoEncoderConfiguration(config);
}

bool KcEngine::isHD()
{
    return m_isHD;
}

// A request equal to the stored state does not reach the SDK and returns the same -1 as a missing
// engine.
int KcEngine::enableVideo(const bool& on)
{
    if (on == m_videoEnabled || !m_rtcEngine)
        return kResultNoEngine;
    const int result = on ? m_rtcEngine->enableVideo() : m_rtcEngine->disableVideo();
    m_videoEnabled = on;
    return result;
}

// Capture, local rendering and sending are switched together, and only when the state changes.
// setLocalRender and muteLocalVideo write some of the same keys without touching m_localCaptureOn.
// The return value is -1 in every case and says nothing about success.
int KcEngine::setLocalVideoCapture(const bool& on)
{
    if (on != m_localCaptureOn) {
        const char* v = boolText(on);
        setParameters("{\"rtc.video.capture\":%s,\"che.video.local.capture\":%s,\"che.video.local.render\":%s,"
                      "\"che.video.local.send\":%s}",
                      v, v, v, v);
        m_localCaptureOn = on;
    }
    return -1;
}

int KcEngine::setAudioDevicesEnabled(const bool& on)
{
    if (!m_rtcEngine)
        return kResultNoEngine;
    return on ? m_rtcEngine->resumeAudio() : m_rtcEngine->pauseAudio();
}

int KcEngine::setClientRole(bool isBroadcaster)
{
    if (!m_rtcEngine)
        return kResultNoEngine;
    return m_rtcEngine->setClientRole(isBroadcaster ? kcrtc::ClientRoleBroadcaster : kcrtc::ClientRoleAudience);
}

void KcEngine::initialize()
{
    if (m_rtcEngine)
        return;
    m_rtcEngine = kcrtc::createRtcEngine();
    // The handler may already exist; it is kept, so a sink set on it earlier stays in force.
    if (!m_eventHandler)
        m_eventHandler = new KcEngineEventHandler();
    // The context stores only a bare pointer to the characters, so this array must stay alive
    // until initialize has returned.
    const QByteArray appId = QCoreApplication::instance()
        ? QCoreApplication::instance()->property("appID").toString().toLatin1()
        : QByteArray();
    kcrtc::RtcEngineContext context;
    context.eventHandler = m_eventHandler;
    context.appId = appId.constData();
    // A failure is logged and the pointer stays set: a non-null m_rtcEngine means created, not
    // necessarily initialised.
    const int result = m_rtcEngine->initialize(context);
    if (result != 0)
        qCWarning(lcKcEngine) << "the RTC engine did not initialise, code" << result;
}

int KcEngine::setLocalRender(const bool& on)
{
    return on ? setParameters("{\"che.video.local.render\":true}") : setParameters("{\"che.video.local.render\":false}");
}

// Stops only a preview begun through startPreview; otherwise it returns -1 without reaching the
// SDK. m_previewRequested keeps its value.
int KcEngine::stopPreview()
{
    if (!m_previewStarted || !m_rtcEngine)
        return -1;
    const int result = m_rtcEngine->stopPreview();
    m_previewStarted = false;
    return result;
}

// The sink goes to both places that report to it: the event handler and, if registered, the frame
// observer. It is also remembered, so that an observer registered later receives it. The engine
// does not own the sink.
int KcEngine::setEventHandler(IKcEventHandler* sink)
{
    if (!m_eventHandler)
        m_eventHandler = new KcEngineEventHandler();
    m_eventHandler->setEventHandler(sink);
    m_eventSink = sink;
    if (m_frameObserver)
        m_frameObserver->setEventHandler(sink);
    return 0;
}

int KcEngine::setAndroidDevManager(IKcAndroidDevManager* link)
{
    m_androidLink = link;
    return 0;
}

int KcEngine::setDeviceManager(IKcDeviceManger* manager)
{
    m_deviceManager = manager;
    return 0;
}

// Uid 0 in the canvas stands for the local user, as it does in setRenderMode.
bool KcEngine::setupLocalView(WId view)
{
    if (m_rtcEngine)
        m_rtcEngine->setupLocalVideo(kcrtc::VideoCanvas {kcrtc::WindowId(view), kcrtc::RenderModeFit, 0});
    return false;
}

bool KcEngine::setupRemoteView(WId view, const unsigned& uid)
{
    if (!m_rtcEngine)
        return false;
    return m_rtcEngine->setupRemoteVideo(kcrtc::VideoCanvas {kcrtc::WindowId(view), kcrtc::RenderModeFit, uid}) == 0;
}

// True means that this very call started the preview. A repeated call returns false because there
// is nothing left to start, which is no error.
bool KcEngine::startPreview()
{
    if (!m_rtcEngine)
        return false;
    bool started = false;
    if (!m_previewStarted) {
        started = m_rtcEngine->startPreview() == 0;
        m_previewStarted = true;
    }
    m_previewRequested = true;
    return started;
}

// The returned code is that of creating the data stream; a refused join shows only in the log. The
// stream id stored here is the one sendStreamMessage uses, so messages need a join first.
int KcEngine::joinChannel(const QString& channel, const int& uid, const QString& info)
{
    Q_UNUSED(info) // the SDK gets no info
    if (!m_rtcEngine)
        return kResultNoEngine;
    const QByteArray name = channel.toUtf8();
    const int joined = m_rtcEngine->joinChannel(nullptr, name.constData(), nullptr, kcrtc::UserId(uid));
    if (joined != 0)
        qCWarning(lcKcEngine) << "join channel refused, code" << joined;
    return m_rtcEngine->createDataStream(&m_dataStreamId, true, true);
}

int KcEngine::leaveChannel()
{
    return m_rtcEngine ? m_rtcEngine->leaveChannel() : kResultNoEngine;
}

bool KcEngine::sendStreamMessage(const QString& text)
{
    if (!m_rtcEngine)
        return false;
    const QByteArray bytes = text.toUtf8();
    // The length counts UTF-8 bytes, not characters: a two-letter text with one accented Latin
    // letter has a size of 3.
    return m_rtcEngine->sendStreamMessage(m_dataStreamId, bytes.constData(), size_t(bytes.size())) == 0;
}

// Without an engine the answer is true, unlike in sendStreamMessage, so true alone does not prove
// that the audio state changed.
bool KcEngine::enableAudio(const bool& on)
{
    if (!m_rtcEngine)
        return true;
    return (on ? m_rtcEngine->enableAudio() : m_rtcEngine->disableAudio()) == 0;
}

// Does not capture here: it packs the share into a JSON record and hands it to the launcher, which
// is made on first use and then reused. The unnamed arguments have no effect; isHD comes from the
// last setVideoProfile call.
bool KcEngine::startScreenShare(const QString& courseId, const int& uid, const int& sid, int, int, const QRect&,
                                const bool&, int)
{
    QJsonObject record;
    record.insert(QStringLiteral("appid"), QCoreApplication::instance()
                                               ? QCoreApplication::instance()->property(KcEngineConstants::kPropAppId).toString()
                                               : QString());
    record.insert(QStringLiteral("courseid"), courseId);
    record.insert(QStringLiteral("uid"), uid);
    record.insert(QStringLiteral("sid"), sid);
    record.insert(QStringLiteral("isHD"), m_isHD);
    record.insert(QStringLiteral("isStart"), true);
    // Gives the receiver of the record the id of this process.
    record.insert(QStringLiteral("parent_process_id"), QCoreApplication::applicationPid());
    if (!m_screenShare)
        m_screenShare = std::make_unique<KcScreenShareLauncher>();
    return m_screenShare->handOver(QJsonDocument(record).toJson(QJsonDocument::Indented));
}

// With broadcast set, the stop goes out through the launcher's static call, so it works even if
// this engine never made a launcher. Otherwise this engine stops its own capture and also leaves
// its channel, so false must not be passed on an engine that should stay in the lesson.
int KcEngine::stopScreenShare(const bool& broadcast)
{
    if (broadcast) {
        KcScreenShareLauncher::broadcastStop();
        return -1;
    }
    if (m_rtcEngine) {
        m_rtcEngine->stopScreenCapture();
        m_rtcEngine->leaveChannel();
    }
    return -1;
}

int KcEngine::muteLocalAudio(bool mute)
{
    const char* v = boolText(mute);
    return setParameters("{\"rtc.audio.mute_me\":%s,\"che.audio.mute_me\":%s}", v, v);
}

int KcEngine::muteAllRemoteAudio(bool mute)
{
    return withParameters([mute](kcrtc::IRtcParameter* p) { return p->setBool("rtc.audio.mute_peers", mute); });
}

// For uid 42 and mute true, the key rtc.audio.mute_peer gets the value {"uid":42,"mute":true}.
int KcEngine::muteRemoteAudio(const unsigned& uid, bool mute)
{
    return setObject("rtc.audio.mute_peer", "{\"uid\":%u,\"mute\":%s}", uid, boolText(mute));
}

// The two keys have opposite senses: muting sets mute_me to true and send to false. Both must
// change together.
int KcEngine::muteLocalVideo(bool mute)
{
    return setParameters("{\"rtc.video.mute_me\":%s,\"che.video.local.send\":%s}", boolText(mute), boolText(!mute));
}

int KcEngine::muteAllRemoteVideo(bool mute)
{
    return withParameters([mute](kcrtc::IRtcParameter* p) { return p->setBool("rtc.video.mute_peers", mute); });
}

int KcEngine::muteRemoteVideo(const unsigned& uid, bool mute)
{
    return setObject("rtc.video.mute_peer", "{\"uid\":%u,\"mute\":%s}", uid, boolText(mute));
}

// Only 0 and 1 are accepted; any other value returns -1 before the SDK is reached. Uid and stream
// are passed twice because both keys carry them: uid 7 and stream 1 put {"uid":7,"stream":1} under
// each.
int KcEngine::setRemoteVideoStreamType(const unsigned& uid, int stream)
{
    if (stream != 0 && stream != 1)
        return -1;
    return setParameters("{\"rtc.video.set_remote_video_stream\":{\"uid\":%u,\"stream\":%d}, "
                         "\"che.video.setstream\":{\"uid\":%u,\"stream\":%d}}",
                         uid, stream, uid, stream);
}

// Only 1 is accepted. The constructor sends the same 320x180, 15 frames and bitrate 140 as its own
// text, so a change here has to be made there too.
int KcEngine::setLowStreamParameter(int which)
{
    if (which != 1)
        return -1;
    return setParameters("{\"che.video.lowBitRateStreamParameter\":{\"width\":320,\"height\":180,\"frameRate\":15,"
                         "\"bitRate\":140}}");
}

int KcEngine::setRenderMode(const int& mode, const bool& isLocal, const unsigned& uid)
{
    // The caller's modes count from 0 and the SDK's from 1, so 0 becomes 1 and 1 becomes 2. Other
    // values pass unchanged, which means 1 and 2 both end as 2. For a local view the given uid is
    // ignored and 0 is sent.
    const int sdkMode = mode == 0 ? 1 : mode == 1 ? 2 : mode;
    return setObject("che.video.render_mode", "{\"uid\":%u,\"mode\":%d}", isLocal ? 0u : uid, sdkMode);
}

// When useIndex is false the index argument is ignored and the fixed value 1024 is sent.
int KcEngine::setCameraIndex(const bool& useIndex, const int& index)
{
    return useIndex ? setParameters("{\"che.video.local.camera_index\":%d}", index)
                    : setParameters("{\"che.video.local.camera_index\":1024}");
}

// Allows one observer at a time; a second call returns -1 until unregisterVideoFrameObserver has
// cleared the pointer.
int KcEngine::registerVideoFrameObserver()
{
    if (m_frameObserver || !m_rtcEngine)
        return -1;
    void* inter = nullptr;
    if (m_rtcEngine->queryInterface(kcrtc::InterfaceMediaEngine, &inter) != 0 || !inter)
        return -1;
    auto* media = static_cast<kcrtc::IMediaEngine*>(inter);
    m_frameObserver = new KcExtendVideoFrameObserver();
    // The sink is set before registration, because frame callbacks may begin as soon as the SDK
    // knows the observer.
    m_frameObserver->setEventHandler(m_eventSink);
    const int result = media->registerVideoFrameObserver(m_frameObserver);
    media->release();
    return result;
}

int KcEngine::unregisterVideoFrameObserver()
{
    if (!m_rtcEngine)
        return -1;
    void* inter = nullptr;
    if (m_rtcEngine->queryInterface(kcrtc::InterfaceMediaEngine, &inter) != 0 || !inter)
        return -1;
    auto* media = static_cast<kcrtc::IMediaEngine*>(inter);
    // Returns once no frame callback runs, so the observer can go.
    const int result = media->registerVideoFrameObserver(nullptr);
    media->release();
    delete m_frameObserver;
    // The null pointer lets registerVideoFrameObserver create a new observer later.
    m_frameObserver = nullptr;
    return result;
}

// Every step runs even if an earlier one failed, and the codes are joined with a bitwise OR. Zero
// therefore means that all of them returned zero, while another value shows only that something
// failed: -2 and -7 combine to -1. The session sends a picture but pauses its own audio and mutes
// all peers.
int KcEngine::prepareScreenShareSession(const bool& hd)
{
    int result = setParameters("{\"rtc.video.web_h264_interop_enable\":%s,\"che.video.web_h264_interop_enable\":%s}",
                               "true", "true");
    if (!m_rtcEngine)
        return result | kResultNoEngine;
    result |= m_rtcEngine->enableVideo();
    result |= m_rtcEngine->pauseAudio();
    result |= m_rtcEngine->disableLastmileTest();
    result |= m_rtcEngine->setClientRole(kcrtc::ClientRoleBroadcaster);
    result |= setParameters("{\"rtc.dual_stream_mode\":%s,\"che.video.enableLowBitRateStream\":%d}", "true", 1);
    result |= setLowStreamParameter(1);
    result |= m_rtcEngine->setChannelProfile(kcrtc::ChannelProfileLiveBroadcasting);
    result |= m_rtcEngine->setVideoProfile(hd ? 60 : 50, false);
    result |= withParameters([](kcrtc::IRtcParameter* p) { return p->setBool("rtc.audio.mute_peers", true); });
    result |= withParameters([](kcrtc::IRtcParameter* p) { return p->setBool("rtc.video.mute_peers", true); });
    result |= setParameters("{\"che.video.scc_scroll\":1}");
    return result;
}

int KcEngine::startScreenCapture(const int&, const int&, const int&, const bool&)
{
    if (m_rtcEngine)
        m_rtcEngine->startScreenCapture(desktopWindow(), kScreenCaptureRate, nullptr, kScreenCaptureBitrate);
    return -1;
}

// The flag blocks a second start unless force is set. It is raised only on success, so a failed
// first start can be tried again without force.
int KcEngine::startDesktopCapture(const bool& force)
{
    if (m_desktopCaptureStarted && !force)
        return -1;
    if (!m_rtcEngine)
        return kResultNoEngine;
    const int result = m_rtcEngine->startScreenCapture(desktopWindow(), kScreenCaptureRate, nullptr,
                                                       kDesktopCaptureBitrate);
    if (result == 0)
        m_desktopCaptureStarted = true;
    return result;
}

int KcEngine::stopScreenCapture()
{
    if (!m_rtcEngine)
        return kResultNoEngine;
    const int result = m_rtcEngine->stopScreenCapture();
    // Cleared only when the SDK confirms the stop; after a failed stop, startDesktopCapture still
    // needs force.
    if (result == 0)
        m_desktopCaptureStarted = false;
    return result;
}

int KcEngine::startLivePush(const QString& url, const int& uid1, const int& uid2)
{
    kcrtc::VideoCompositingRegion regions[2];
    regions[0].uid = kcrtc::UserId(uid1);
    regions[0].x = 0;
    regions[0].y = 0;
    regions[0].width = 1.0;
    regions[0].height = 1.0;
    regions[0].zOrder = 0;
    regions[0].alpha = 1.0;
    regions[0].renderMode = kcrtc::RenderModeHidden;
    // The count must match the filled entries: with no second user regions[1] stays unset, and the
    // SDK is told of one region.
    int count = 1;
    if (uid2 != 0) {
        regions[1].uid = kcrtc::UserId(uid2);
        regions[1].x = 0.6;
        regions[1].y = 0.6;
        regions[1].width = 0.4;
        regions[1].height = 0.4;
        regions[1].zOrder = 1;
        regions[1].alpha = 1.0;
        regions[1].renderMode = kcrtc::RenderModeHidden;
        count = 2;
    }
    if (!m_rtcEngine)
        return kResultNoEngine;
    kcrtc::VideoCompositingLayout layout;
    layout.canvasWidth = 0;
    layout.canvasHeight = 0;
    layout.regions = regions;
    layout.regionCount = count;
    m_rtcEngine->setVideoCompositingLayout(layout);

    // The configuration keeps only a pointer to these bytes, so they need a named variable that
    // outlives the configPublisher call. Latin-1 cannot hold every character, so the url must
    // arrive already encoded.
    const QByteArray publishUrl = url.toLatin1();
    kcrtc::PublisherConfiguration config;
    config.width = 1920;
    config.height = 1080;
    config.framerate = 24;
    config.bitrate = 3150;
    config.defaultLayout = 1;
    config.lifecycle = 1;
    config.owner = true;
    config.injectStreamWidth = 0;
    config.injectStreamHeight = 0;
    config.publishUrl = publishUrl.constData();
    config.extraInfo = "{\"lowDelay\":true}";
    return m_rtcEngine->configPublisher(config);
}

int KcEngine::setLoopbackRecording(const bool& on)
{
    return setParameters("{\"che.audio.loopback.recording\":%s}", boolText(on));
}

// The object must have been created with new and must not be used after this call. If it is the
// one published through setCurrentEngine, publish another first, because currentEngine() would go
// on returning the old pointer.
void KcEngine::release()
{
    delete this;
}

int KcEngine::userInteractive(const int&, bool)
{
    return 0;
}

QJsonObject KcEngine::getVideoDeviceInfo()
{
    return {};
}

QJsonObject KcEngine::getAudioDeviceInfo()
{
    return {};
}

QJsonObject KcEngine::getMicDeviceInfo()
{
    return {};
}

// A manager set on this engine comes before the factory's shared one. With KcDeviceManger,
// getCamera() creates the camera on first use, so this call may be what brings it into being.
int KcEngine::switchVideoSource(const QString& sourceInfo, const QString& type)
{
    Q_UNUSED(type)
    IKcDeviceManger* devices = m_deviceManager ? m_deviceManager : KcEngineFactory::deviceManager();
    if (!devices || !devices->getCamera())
        return -1;
    return devices->getCamera()->setDevice(sourceInfo);
}

bool KcEngine::setAudioDeviceId(const QString&)
{
    return true;
}

bool KcEngine::setMicDeviceId(const QString& id)
{
    IKcDeviceManger* devices = m_deviceManager ? m_deviceManager : KcEngineFactory::deviceManager();
    if (!devices || !devices->getAudioinput())
        return false;
    // A non-zero value from setDevice becomes true, whereas for the SDK calls in this class 0 is
    // the good result.
    return devices->getAudioinput()->setDevice(id) != 0;
}

bool KcEngine::setMicVolume(const int&)
{
    return true;
}

bool KcEngine::setChannelProfile()
{
    if (m_rtcEngine)
        m_rtcEngine->setChannelProfile(kcrtc::ChannelProfileLiveBroadcasting);
    return true;
}

// The caller gives up the source: without an engine it is deleted here, otherwise it goes to the
// SDK. It must therefore come from new and must not be used by the caller afterwards. The result
// is true either way.
bool KcEngine::setExternalVideoSource(int mode, kcrtc::IExternalVideoSource* source)
{
    if (!m_rtcEngine) {
        delete source;
        return true;
    }
    m_rtcEngine->setExternalVideoSource(mode, source);
    return true;
}
