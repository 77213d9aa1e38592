// The engine classes on their own: the SDK engine's calls and parameter texts, the profile gate,
// the external video source, a user's pictures, the companion-device commands and the SDK event
// handler's sink.
#include "kctestroots.h"

#include "framereceiver.h"
#include "recordinglink.h"

#include <cexternvideosource.h>
#include <kcengine.h>
#include <kcengineeventhandler.h>
#include <kcengineforandroid.h>
#include <kcuser.h>
#include <kcvideoprofilegate.h>

#include <ikcandroiddevmanager.h>
#include <ikceventhandler.h>
#include <irtcengine.h>
#include <rtctestcontrol.h>
#include <videoframe.h>

#include <QJsonDocument>
#include <QMutex>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using kcrtc::RtcTestControl;

using EngineCall = std::function<int(IKcEngine*)>;
// Lets QVariant hold the type, which QTest needs to keep a callable in a data column and hand it
// back through QFETCH.
Q_DECLARE_METATYPE(EngineCall)
using HandlerCall = std::function<void(KcEngineEventHandler&)>;
Q_DECLARE_METATYPE(HandlerCall)

namespace {

// Becomes the application's "appID" property in initTestCase, before an engine exists.
const char kAppId[] = "0123456789abcdef0123456789abcdef";

// The filter for RtcTestControl::calls: with it a test compares just the calls that change a
// setting, so other SDK calls made on the way do not disturb the expected list.
const QStringList kSettingCalls {
    QStringLiteral("setParameters"), QStringLiteral("setObject"), QStringLiteral("setBool"),
    QStringLiteral("setInt"), QStringLiteral("setString"), QStringLiteral("setVideoEncoderConfiguration"),
};

// A planar I420 picture whose bytes depend on seed.
QByteArray makePicture(int width, int height, int seed)
{
    // Width times height bytes of luma, then two chroma planes of a quarter of that: 64x32 gives
    // 2048 + 512 + 512 = 3072 bytes. Width and height have to be even for this to match the plane
    // offsets in frameOver.
    QByteArray bytes(width * height * 3 / 2, Qt::Uninitialized);
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats, and seeds 1, 2
    // and 3 differ at every position. A picture that is shifted, mixed with another or overwritten
    // therefore does not keep its bytes.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + seed * 17) & 0xff);
    return bytes;
}

// Describes a tightly packed I420 picture without copying it. The frame points into bytes, so the
// array has to outlive the frame and must not be resized meanwhile. It is taken by non-const
// reference because data() may detach a shared array. For 64x32 the U plane starts at byte 2048
// and the V plane at 2560.
VideoFrame frameOver(QByteArray& bytes, int width, int height)
{
    VideoFrame f;
    f.width = width;
    f.height = height;
    f.yStride = width;
    f.uStride = f.vStride = width / 2;
    f.yBuffer = reinterpret_cast<unsigned char*>(bytes.data());
    f.uBuffer = f.yBuffer + width * height;
    f.vBuffer = f.uBuffer + (width / 2) * (height / 2);
    return f;
}

quint64 sum(const QByteArray& bytes)
{
    return RtcTestControl::checksum(reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()));
}

// The uid goes in as text, not as a number: 10 becomes "10".
QJsonObject userRecord(int uid)
{
    return QJsonObject {{"uid", QString::number(uid)}, {"defaultSchoolName", "School"}};
}

// Counts what an external source feeds, with the timestamps.
class CountingConsumer : public kcrtc::IVideoFrameConsumer
{
public:
    // Runs on the source's thread while the test reads the counters from its own, hence the mutex
    // here and in the getters.
    void consumeRawVideoFrame(const unsigned char* buffer, kcrtc::VideoPixelFormat format, int width, int height,
                              int rotation, long timestamp) override
    {
        QMutexLocker lock(&mutex);
        ++frames;
        lastTimestamp = timestamp;
        // Once false, ok stays false, so one bad frame is remembered. The format and size are
        // tested before the buffer, and the short circuit keeps the byte reads from running on a
        // smaller picture. The samples are the first luma byte (0), the first chroma byte at
        // 230400 and the last one at 345599 (both 128), which is black in I420.
        ok = ok && format == kcrtc::VideoPixelI420 && width == 640 && height == 360 && rotation == 0
            && buffer[0] == 0 && buffer[640 * 360] == 128 && buffer[640 * 360 * 3 / 2 - 1] == 128;
    }
    int count()
    {
        QMutexLocker lock(&mutex);
        return frames;
    }
    long timestamp()
    {
        QMutexLocker lock(&mutex);
        return lastTimestamp;
    }
    // Every frame so far was a black 640x360 I420 picture.
    bool allBlack()
    {
        // Also true when no frame has come yet, so a caller has to check the count as well.
        QMutexLocker lock(&mutex);
        return ok;
    }

private:
    QMutex mutex;
    int frames = 0;
    long lastTimestamp = 0;
    bool ok = true;
};

// A sink that stays in its first call until told that it was taken out (a second at most), and
// records whether it was told so while still inside.
class LingeringSink : public IKcEventHandler
{
public:
    QObject* getObject() override { return nullptr; }
    void reserved(void*) override {}
    void joinCourseGroup(int, QString, int, QString) override {}
    // Both delivery methods linger, so a callback is held whichever of the two the handler uses
    // for it.
    void dispatchEvent(const QJsonObject&) override { linger(); }
    void sendEvent(const QJsonObject&) override { linger(); }
    void setCourseInfo(const QJsonObject&) override {}
    void setHttpRequester(IKcHttpRequester*) override {}

    // The flag changes under the mutex that linger() waits with, so the wake-up cannot fall
    // between its test of the flag and its sleep. A call that enters later finds the flag set and
    // returns without waiting.
    void tellTakenOut()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_takenOut = true;
        m_wake.notify_all();
    }

    // Released once per call on entry. The test acquires it to know that the callback is inside
    // the sink before it takes the sink out.
    QSemaphore entered;
    std::atomic<int> calls {0};
    std::atomic<bool> takenOutWhileInside {false};

private:
    // Holds the calling thread inside the sink. If setEventHandler(nullptr) waits for the running
    // callback, nobody can call tellTakenOut() meanwhile, the second runs out and
    // takenOutWhileInside stays false. If it returns early, tellTakenOut() comes while this still
    // waits and the result is true.
    void linger()
    {
        ++calls;
        // Has to come before the wait, or the test thread would not learn in time that the
        // callback is inside.
        entered.release();
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers spurious wake-ups and a flag that was set before the wait began.
        m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_takenOut; });
        // Read while the lock is still held, so it is the state at the moment the wait ended, by
        // notice or by time-out.
        takenOutWhileInside = m_takenOut;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_takenOut = false;
};

} // namespace

// The parameter cases share m_engine, so its flags carry over from one row to the next. Cases that
// depend on a fresh state build their own engine, gate, source or user.
class TestEngineCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The property has to be in place before the first engine is constructed, so the engine is
        // made here and not as a plain member.
        QCoreApplication::instance()->setProperty("appID", QString::fromLatin1(kAppId));
        m_engine = new KcEngine();
    }

    void cleanupTestCase() { delete m_engine; }

    // QTest runs this before each test function and each data row. It matters because
    // parameterInterfaceMissing ends with a fault still set on setParameters, which would spoil
    // later engine calls.
    void init() { RtcTestControl::clearFaults(); }

    void construction()
    {
        // The call record is shared by all engines, so what m_engine sent while it was constructed
        // has to go first.
        RtcTestControl::clearCalls();
        KcEngine engine;
        // Order and repetition both count: the mirror setting is expected twice, once right after
        // initialize and once more after the low stream's parameters.
        const QStringList expected {
            QStringLiteral("createRtcEngine()"),
            QStringLiteral("initialize(handler, appId)"),
            QStringLiteral("setString(che.video.localViewMirrorSetting, disableMirror)"),
            QStringLiteral("setInt(che.hardware_encoding, 2)"),
            QStringLiteral("setChannelProfile(1)"),
            QStringLiteral("enableVideo()"),
            QStringLiteral("setClientRole(1)"),
            QStringLiteral("setParameters({\"rtc.dual_stream_mode\":true,\"che.video.enableLowBitRateStream\":1})"),
            QStringLiteral("setParameters({\"rtc.video.web_h264_interop_enable\":true,"
                           "\"che.video.web_h264_interop_enable\":true})"),
            QStringLiteral("setParameters({\"che.video.lowBitRateStreamParameter\":{\"width\":320,\"height\":180,"
                           "\"frameRate\":15,\"bitRate\":140}})"),
            QStringLiteral("setString(che.video.localViewMirrorSetting, disableMirror)"),
            QStringLiteral("setParameters({\"che.audio.AESforSpeaker\":false})"),
            QStringLiteral("setParameters({\"che.audio.enable.aec\":true})"),
            QStringLiteral("setParameters({\"che.audio.enable.ns\":true})"),
            QStringLiteral("setParameters({\"che.audio.enable.agc\":false})"),
            QStringLiteral("setParameters({\"che.audio.aec.delay.type\":1})"),
        };
        // The setting calls alone would not show where the engine is created and the profile,
        // video and role are set, so those names join the filter. SDK calls outside it are ignored
        // here.
        QCOMPARE(RtcTestControl::calls(kSettingCalls + QStringList {"createRtcEngine", "initialize",
                                                                     "setChannelProfile", "enableVideo",
                                                                     "setClientRole"}),
                 expected);

        // The flags start as the SDK's state does not: local capture on, video "off", no preview.
        RtcTestControl::clearCalls();
        // Asking for the state a flag already holds answers -1 and does not reach the SDK. The
        // record is read without a filter below, so a call of any kind would show.
        QCOMPARE(engine.setLocalVideoCapture(true), -1);
        QCOMPARE(engine.enableVideo(false), -1);
        QVERIFY(RtcTestControl::calls().isEmpty());
        // The second start is refused by the engine's own flag, so the SDK sees one startPreview.
        // Stopping works the same way: 0 for the first call, -1 when no preview runs.
        QVERIFY(engine.startPreview());
        QVERIFY(!engine.startPreview());
        QCOMPARE(RtcTestControl::calls(QStringList {"startPreview"}).size(), 1);
        QCOMPARE(engine.stopPreview(), 0);
        QCOMPARE(engine.stopPreview(), -1);
    }

    // Each row holds a call, the exact setting calls it must cause and its return value. An empty
    // list means that the argument is refused before anything is sent.
    void parameterTexts_data()
    {
        QTest::addColumn<EngineCall>("call");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("result");
        // The result defaults to 0, so rows state it just where the call answers something else.
        auto row = [](const char* name, EngineCall call, QStringList sent, int result = 0) {
            QTest::newRow(name) << call << sent << result;
        };
        row("muteLocalAudio(true)", [](IKcEngine* e) { return e->muteLocalAudio(true); },
            {"setParameters({\"rtc.audio.mute_me\":true,\"che.audio.mute_me\":true})"});
        // The two keys carry opposite values: muting is true in the first and sending is false in
        // the second. The next row checks the reverse.
        row("muteLocalVideo(true)", [](IKcEngine* e) { return e->muteLocalVideo(true); },
            {"setParameters({\"rtc.video.mute_me\":true,\"che.video.local.send\":false})"});
        row("muteLocalVideo(false)", [](IKcEngine* e) { return e->muteLocalVideo(false); },
            {"setParameters({\"rtc.video.mute_me\":false,\"che.video.local.send\":true})"});
        row("muteAllRemoteAudio(true)", [](IKcEngine* e) { return e->muteAllRemoteAudio(true); },
            {"setBool(rtc.audio.mute_peers, true)"});
        row("muteRemoteAudio(7, true)", [](IKcEngine* e) { return e->muteRemoteAudio(7, true); },
            {"setObject(rtc.audio.mute_peer, {\"uid\":7,\"mute\":true})"});
        row("muteAllRemoteVideo(false)", [](IKcEngine* e) { return e->muteAllRemoteVideo(false); },
            {"setBool(rtc.video.mute_peers, false)"});
        row("muteRemoteVideo(9, false)", [](IKcEngine* e) { return e->muteRemoteVideo(9, false); },
            {"setObject(rtc.video.mute_peer, {\"uid\":9,\"mute\":false})"});
        // One text carries both keys. The space after the comma between them is part of the
        // comparison, which is on the exact string.
        row("setRemoteVideoStreamType(5, 1)", [](IKcEngine* e) { return e->setRemoteVideoStreamType(5, 1); },
            {"setParameters({\"rtc.video.set_remote_video_stream\":{\"uid\":5,\"stream\":1}, "
             "\"che.video.setstream\":{\"uid\":5,\"stream\":1}})"});
        // Stream type 2 is refused with -1 and leaves no call in the record.
        row("setRemoteVideoStreamType(5, 2)", [](IKcEngine* e) { return e->setRemoteVideoStreamType(5, 2); }, {}, -1);
        row("setLowStreamParameter(1)", [](IKcEngine* e) { return e->setLowStreamParameter(1); },
            {"setParameters({\"che.video.lowBitRateStreamParameter\":{\"width\":320,\"height\":180,"
             "\"frameRate\":15,\"bitRate\":140}})"});
        row("setLowStreamParameter(0)", [](IKcEngine* e) { return e->setLowStreamParameter(0); }, {}, -1);
        // The local picture goes out under uid 0 whatever uid is passed, here 8. Of the modes
        // tested, 0 is sent as 1, 1 as 2, and 5 as it is.
        row("setRenderMode(0, local)", [](IKcEngine* e) { return e->setRenderMode(0, true, 8); },
            {"setObject(che.video.render_mode, {\"uid\":0,\"mode\":1})"});
        row("setRenderMode(1, remote)", [](IKcEngine* e) { return e->setRenderMode(1, false, 8); },
            {"setObject(che.video.render_mode, {\"uid\":8,\"mode\":2})"});
        row("setRenderMode(5, remote)", [](IKcEngine* e) { return e->setRenderMode(5, false, 8); },
            {"setObject(che.video.render_mode, {\"uid\":8,\"mode\":5})"});
        row("setCameraIndex(true, 0)", [](IKcEngine* e) { return e->setCameraIndex(true, 0); },
            {"setParameters({\"che.video.local.camera_index\":0})"});
        // With false as the first argument the given index is not used: 3 goes in and 1024 is
        // sent.
        row("setCameraIndex(false, 3)", [](IKcEngine* e) { return e->setCameraIndex(false, 3); },
            {"setParameters({\"che.video.local.camera_index\":1024})"});
        row("setLocalRender(false)", [](IKcEngine* e) { return e->setLocalRender(false); },
            {"setParameters({\"che.video.local.render\":false})"});
        row("setLoopbackRecording(true)", [](IKcEngine* e) { return e->setLoopbackRecording(true); },
            {"setParameters({\"che.audio.loopback.recording\":true})"});
        // The result is -1 although the text is sent, so -1 from this call does not by itself mean
        // that nothing happened. The row relies on the shared engine's capture flag still being
        // on, as construction leaves it.
        row("setLocalVideoCapture(false)", [](IKcEngine* e) { return e->setLocalVideoCapture(false); },
            {"setParameters({\"rtc.video.capture\":false,\"che.video.local.capture\":false,"
             "\"che.video.local.render\":false,\"che.video.local.send\":false})"},
            -1);
        row("setVideoProfile(33)", [](IKcEngine* e) { return e->setVideoProfile(33); },
            {"setVideoEncoderConfiguration(640, 360, 30, -1, -1, 0)"});
        // Profiles 50, 52 and 61 all come out as 1280x720 at 24 frames. The profile gate's rows
        // below use 50 and 52 as a change that keeps the size.
        row("setVideoProfile(50)", [](IKcEngine* e) { return e->setVideoProfile(50); },
            {"setVideoEncoderConfiguration(1280, 720, 24, -1, -1, 0)"});
        row("setVideoProfile(52)", [](IKcEngine* e) { return e->setVideoProfile(52); },
            {"setVideoEncoderConfiguration(1280, 720, 24, -1, -1, 0)"});
        row("setVideoProfile(61)", [](IKcEngine* e) { return e->setVideoProfile(61); },
            {"setVideoEncoderConfiguration(1280, 720, 24, -1, -1, 0)"});
        // If isHD() answers false, 100 is added to the result, so this one number checks the
        // return value and the HD flag together.
        row("setVideoProfile(62) is HD", [](IKcEngine* e) { return e->setVideoProfile(62) + (e->isHD() ? 0 : 100); },
            {"setVideoEncoderConfiguration(1920, 1080, 24, -1, -1, 0)"});
    }

    void parameterTexts()
    {
        QFETCH(EngineCall, call);
        QFETCH(QStringList, sent);
        QFETCH(int, result);
        // Drops what the previous row, or the engine's construction, left in the record.
        RtcTestControl::clearCalls();
        QCOMPARE(call(m_engine), result);
        QCOMPARE(RtcTestControl::calls(kSettingCalls), sent);
    }

    void parameterInterfaceMissing()
    {
        // The engine already sent parameters when it was constructed, so getting -7 now also shows
        // that the interface is asked for again and not kept from the first use. One call ends in
        // setParameters and the other in setBool; both fail the same way.
        RtcTestControl::setFault(QStringLiteral("queryInterface(3)"), kcrtc::ErrNotSupported);
        QCOMPARE(m_engine->muteLocalAudio(true), -7);
        QCOMPARE(m_engine->muteAllRemoteVideo(true), -7);
        RtcTestControl::setFault(QStringLiteral("setParameters"), -4);
        // A fault of 0 takes the interface failure back, which leaves the one on setParameters to
        // be seen alone.
        RtcTestControl::setFault(QStringLiteral("queryInterface(3)"), 0);
        QCOMPARE(m_engine->muteLocalAudio(true), -4); // the SDK's answer, unchanged
    }

    void profileGate_data()
    {
        // Steps: "set:N" (expected result appended to results), "size" (the SDK reports the new
        // size), "disable", "note:N" (profile applied around the gate), "reset", "wait" (until
        // every timer had time to fire).
        QTest::addColumn<QStringList>("steps");
        // One result for each "set" step, in order: 0 when the change was applied at once, -1 when
        // it was not. The applied column lists what reached the callback, including changes made
        // later by a timer.
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QList<int>>("applied");
        QTest::newRow("first change applies") << QStringList {"set:33"} << QList<int> {0} << QList<int> {33};
        // 33 is applied at once and closes the gate, so 62 answers -1 and is kept. The size report
        // then lets the kept 62 through.
        QTest::newRow("second waits for the size report")
            << QStringList {"set:33", "set:62", "size", "wait"} << QList<int> {0, -1} << QList<int> {33, 62};
        QTest::newRow("latest pending wins")
            << QStringList {"set:33", "set:50", "set:62", "size", "wait"} << QList<int> {0, -1, -1}
            << QList<int> {33, 62};
        // 33 is already the current profile when the gate reopens, so the callback sees it once,
        // not twice.
        QTest::newRow("pending equal to current is not applied again")
            << QStringList {"set:33", "set:33", "size", "wait"} << QList<int> {0, -1} << QList<int> {33};
        // The note makes 50 the current profile without a call, so it is missing from the applied
        // list. 52 then goes through at once, and after the wait 33 does too.
        QTest::newRow("change that keeps the size reopens")
            << QStringList {"note:50", "set:52", "wait", "set:33"} << QList<int> {0, 0} << QList<int> {52, 33};
        // 62 is applied at once, but 33 right behind it still answers -1: even a change that keeps
        // the size closes the gate for a while. The last wait lets 33 through.
        QTest::newRow("60 to 62 keeps 1080p and reopens")
            << QStringList {"set:60", "size", "wait", "set:62", "set:33", "wait"} << QList<int> {0, 0, -1}
            << QList<int> {60, 62, 33};
        QTest::newRow("no size report reopens after the time-out")
            << QStringList {"set:33", "set:62", "wait"} << QList<int> {0, -1} << QList<int> {33, 62};
        // The time-out would have opened the gate during the wait, as in the row above. After a
        // disable it does not: 62 answers -1 and is never applied.
        QTest::newRow("disabled stays closed")
            << QStringList {"set:33", "disable", "wait", "set:62"} << QList<int> {0, -1} << QList<int> {33};
        QTest::newRow("reset opens at once") << QStringList {"set:33", "reset", "set:62"} << QList<int> {0, 0}
                                             << QList<int> {33, 62};
    }

    void profileGate()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, results);
        QFETCH(QList<int>, applied);
        QList<int> seen;
        // The callback stands in for the SDK call and its 0 is what an immediate request returns.
        // The list is declared before the gate, so it still exists while the gate is destroyed.
        KcVideoProfileGate gate([&seen](int profile) {
            seen.append(profile);
            return 0;
        });
        // Milliseconds, kept short so that the rows run quickly. A "wait" step lasts 3 * (20 +
        // 150) + 100 = 610 ms, long enough for a settle and a time-out to follow one another more
        // than once.
        const int settle = 20, timeout = 150;
        gate.setDelays(settle, timeout);
        QList<int> got;
        for (const QString& step : steps) {
            // "set:33" splits into "set" and 33. A step without a colon gives the value 0, which
            // its branch does not use.
            const QString op = step.section(QLatin1Char(':'), 0, 0);
            const int value = step.section(QLatin1Char(':'), 1).toInt();
            if (op == QLatin1String("set"))
                got.append(gate.request(value));
            else if (op == QLatin1String("size"))
                gate.setEnabled(true);
            else if (op == QLatin1String("disable"))
                gate.setEnabled(false);
            else if (op == QLatin1String("note"))
                gate.noteApplied(value);
            else if (op == QLatin1String("reset"))
                gate.reset();
            else if (op == QLatin1String("wait"))
                QTest::qWait(3 * (settle + timeout) + 100);
        }
        QCOMPARE(got, results);
        QCOMPARE(seen, applied);
    }

    void externalSourceFeedsBlackFrames()
    {
        // The property belongs to the application and not to the source, so it is set explicitly
        // at the start. The test leaves it false again for the next case.
        QCoreApplication::instance()->setProperty("externVideoStop", false);
        CountingConsumer consumer;
        CExternVideoSource* source = CExternVideoSource::create();
        QCOMPARE(source->getBufferType(), kcrtc::VideoPixelI420);
        QVERIFY(source->onInitialize(&consumer));
        QTest::qWait(200);
        QCOMPARE(consumer.count(), 0); // initialised but not started: the thread only polls

        QVERIFY(source->onStart());
        QElapsedTimer window;
        // The real elapsed time is measured because qWait can overrun on a busy machine. For 1000
        // ms the bounds are 1000 / 33 / 3 = 10 and 1000 / 33 + 5 = 35 frames.
        window.start();
        QTest::qWait(1000);
        const int inWindow = consumer.count();
        const qint64 elapsed = window.elapsed();
        // About one every 33 ms; generous bounds for a loaded machine.
        QVERIFY2(inWindow >= elapsed / 33 / 3 && inWindow <= elapsed / 33 + 5, qPrintable(QString::number(inWindow)));
        QVERIFY(consumer.allBlack());

        // Paused by the property; the clock keeps running from the start.
        QCoreApplication::instance()->setProperty("externVideoStop", true);
        // Gives the source's thread time to notice the property before the count is taken. The
        // check after the pause still allows one frame that was already under way.
        QTest::qWait(100);
        const int paused = consumer.count();
        const long before = consumer.timestamp();
        QTest::qWait(400);
        QVERIFY(consumer.count() <= paused + 1);
        QCoreApplication::instance()->setProperty("externVideoStop", false);
        QTRY_VERIFY(consumer.count() > paused + 1);
        // Timestamps advance by 90 for each millisecond, so the 400 ms pause alone has to add at
        // least 36000. A clock that stopped during the pause would fall short.
        QVERIFY(consumer.timestamp() - before >= 400 * 90);

        // After the stop and 100 ms to settle, the count has to stay exactly the same; no late
        // frame is allowed here.
        source->onStop();
        QTest::qWait(100);
        const int stopped = consumer.count();
        QTest::qWait(300);
        QCOMPARE(consumer.count(), stopped);

        QElapsedTimer dispose;
        dispose.start();
        // Disposing has to finish within a second, so it may not hang on the source's thread. It
        // does not free the object: the state is read afterwards, and the test deletes the source
        // itself because no engine took it.
        source->onDispose();
        QVERIFY(dispose.elapsed() < 1000);
        QCOMPARE(source->state(), int(CExternVideoSource::Disposed));
        delete source;
    }

    void externalSourceThroughTheEngine()
    {
        KcEngine engine;
        // Looks at the SDK engine behind this KcEngine, so the checks see what arrived there and
        // not what KcEngine believes.
        RtcTestControl control(engine.getRtcEngine());
        // The source is handed over here and the test does not delete it, unlike in the case
        // before.
        QVERIFY(engine.setExternalVideoSource(2, CExternVideoSource::create()));
        // A result other than 0 is accepted as long as the SDK has video on.
        QVERIFY(engine.enableVideo(true) == 0 || control.isVideoEnabled());
        QVERIFY(engine.startPreview());
        // Frames come from the source's own thread, so the test polls for ten of them instead of
        // expecting them right after the preview starts.
        QTRY_VERIFY(control.externalFramesConsumed() >= 10);
        QCOMPARE(control.externalFrameSize(), QSize(640, 360));
        QVERIFY(engine.setExternalVideoSource(0, nullptr));
        QCOMPARE(control.externalMode(), 0);
    }

    void userPicturesStayWhole()
    {
        KcUser user(userRecord(10), 0, true, false, nullptr);
        FrameReceiver first, second;
        // Queued delivery means that the slots run when this thread's event loop does. Until then
        // all three pictures are pending at once, and each needs a buffer of its own to stay
        // intact.
        connect(&user, &KcUser::signalVideoFrame, &first, &FrameReceiver::slotFrame, Qt::QueuedConnection);
        connect(&user, &KcUser::signalVideoFrame, &second, &FrameReceiver::slotFrame, Qt::QueuedConnection);
        // As the video tile connects the pointer signal: queued.
        connect(&user, &KcUser::signlOnRecevieVideoFrame, &first, &FrameReceiver::slotReceiveVideoFrame,
                Qt::QueuedConnection);

        // Three pictures from a video thread before the GUI thread looks at any of them.
        QList<QByteArray> pictures {makePicture(64, 32, 1), makePicture(64, 32, 2), makePicture(64, 32, 3)};
        std::thread video([&] {
            for (QByteArray& p : pictures) {
                VideoFrame f = frameOver(p, 64, 32);
                user.receiveVideoFrame(&f, true);
            }
        });
        // After the join all pictures have been announced, but none is delivered yet because this
        // thread has not returned to its event loop. That makes the backlog certain and not a
        // matter of timing. It also ends the other thread's use of the list before the checks read
        // it.
        video.join();
        // Runs the event loop until the pointer signal has arrived three times; the other signal's
        // pictures have to be there by then.
        QTRY_COMPARE(first.viaPointer.size(), 3);
        QCOMPARE(first.held.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(first.held.at(i).checksum, sum(pictures.at(i)));
            QCOMPARE(first.viaPointer.at(i).checksum, sum(pictures.at(i)));
            // The first-picture mark belongs to the first picture alone, on both signals.
            QCOMPARE(first.held.at(i).isFirstFrame, i == 0);
            QCOMPARE(first.viaPointer.at(i).isFirstFrame, i == 0);
            QCOMPARE(first.held.at(i).width, 64u);
            QCOMPARE(first.held.at(i).height, 32u);
            QVERIFY(first.held.at(i).onOwnThread);
            QVERIFY(first.viaPointer.at(i).onOwnThread);
            // Both receivers share one copy.
            QCOMPARE(second.held.at(i).data, first.held.at(i).data);
        }
        // Counts pictures, not deliveries: two receivers and two signals still make 3.
        QCOMPARE(user.frameStats().emitted, 3u);
        QCOMPARE(user.frameStats().dropped, 0u);
    }

    void receiversBehindDropPictures()
    {
        KcUser user(userRecord(11), 1, true, false, nullptr);
        FrameReceiver receiver;
        connect(&user, &KcUser::signalVideoFrame, &receiver, &FrameReceiver::slotFrame, Qt::QueuedConnection);
        QList<QByteArray> pictures;
        // All ten pictures come in on this thread without a turn of the event loop, so no delivery
        // can free a buffer in between. The case needs more pictures than kSlots.
        for (int i = 0; i < 10; ++i) {
            pictures.append(makePicture(32, 16, i));
            VideoFrame f = frameOver(pictures.last(), 32, 16);
            user.receiveVideoFrame(&f, true);
        }
        // Every buffer is held by a queued picture: the rest are dropped, never overwritten.
        QCOMPARE(user.frameStats().emitted, quint64(KcFramePool::kSlots));
        QCOMPARE(user.frameStats().dropped, quint64(10 - KcFramePool::kSlots));
        QTRY_COMPARE(receiver.held.size(), KcFramePool::kSlots);
        // The pictures that survive are the oldest ones, 0 to kSlots - 1; those that came after
        // the buffers ran out are the ones missing.
        for (int i = 0; i < KcFramePool::kSlots; ++i)
            QCOMPARE(receiver.held.at(i).checksum, sum(pictures.at(i)));
        // Delivery gives the buffers back. The picture sent next has to be emitted, which shows
        // that dropping was a passing state and not the end of the stream.
        QTRY_COMPARE(user.framesInUse(), 0);
        VideoFrame f = frameOver(pictures.last(), 32, 16);
        user.receiveVideoFrame(&f, true);
        QCOMPARE(user.frameStats().emitted, quint64(KcFramePool::kSlots + 1));
    }

    void pictureSizesByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("emitted");
        // The size that counts is width * height * 3 / 2. 3840x2160 needs 12441600 bytes and fits
        // into 12 MiB (12582912), while 4096x2304 needs 14155776.
        QTest::newRow("broadcaster full HD") << 0 << 1920 << 1080 << true;
        QTest::newRow("broadcaster 4K fits 12 MiB") << 0 << 3840 << 2160 << true;
        QTest::newRow("broadcaster beyond 12 MiB") << 0 << 4096 << 2304 << false;
        // For this role the limit is 4 MiB (4194304 bytes): full HD needs 3110400 and passes,
        // 2560x1440 needs 5529600 and is refused.
        QTest::newRow("audience full HD") << 1 << 1920 << 1080 << true;
        QTest::newRow("audience beyond 4 MiB") << 1 << 2560 << 1440 << false;
        QTest::newRow("other roles show nothing") << 2 << 64 << 32 << false;
    }

    void pictureSizesByRole()
    {
        QFETCH(int, role);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, emitted);
        KcUser user(userRecord(12), role, true, false, nullptr);
        FrameReceiver receiver;
        // A direct connection runs the slot inside receiveVideoFrame, so the result is known on
        // return and a refused picture needs no waiting time to prove its absence.
        connect(&user, &KcUser::signalVideoFrame, &receiver, &FrameReceiver::slotFrame, Qt::DirectConnection);
        QByteArray picture = makePicture(width, height, 5);
        VideoFrame f = frameOver(picture, width, height);
        user.receiveVideoFrame(&f, true);
        QCOMPARE(receiver.held.size(), emitted ? 1 : 0);
        if (emitted) {
            QCOMPARE(receiver.held.first().width, uint(width));
            QCOMPARE(receiver.held.first().height, uint(height));
            QCOMPARE(receiver.held.first().checksum, sum(picture));
        }
        // The picture after a refused one still arrives (and is the first one shown).
        if (role != 2 && !emitted) {
            // A refusal must not use up the first-picture mark or leave the user unable to show a
            // smaller picture. Role 2 is left out because it shows none at all.
            QByteArray small = makePicture(64, 32, 6);
            VideoFrame s = frameOver(small, 64, 32);
            user.receiveVideoFrame(&s, true);
            QCOMPARE(receiver.held.size(), 1);
            QVERIFY(receiver.held.first().isFirstFrame);
        }
    }

    void stridedAndEmptyPictures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("chromaStride");
        // Chroma rows padded to 48 bytes are packed to 32.
        QTest::newRow("small, through the caches") << 64 << 16 << 48;
        // Planes large enough to be streamed past the caches, in rows of an odd length.
        QTest::newRow("full HD, streamed") << 1918 << 1080 << 1024;
    }

    void stridedAndEmptyPictures()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, chromaStride);
        // The local user's buffer exists from the start: it never reports a first picture.
        KcUser local(13, nullptr);
        FrameReceiver receiver;
        connect(&local, &KcUser::signalVideoFrame, &receiver, &FrameReceiver::slotFrame, Qt::DirectConnection);
        // A null frame is still announced, as a picture of width 0, and does not crash.
        local.receiveVideoFrame(nullptr, false);
        QCOMPARE(receiver.held.size(), 1);
        QCOMPARE(receiver.held.first().width, 0u);
        QVERIFY(!receiver.held.first().isFirstFrame);
        QVERIFY(!receiver.held.first().isNormalData);

        const int chromaWidth = width / 2;
        const int chromaRows = height / 2;
        // makePicture adds chroma after the luma; left() keeps the luma plane alone, since the
        // chroma planes are built separately with their own stride.
        QByteArray y = makePicture(width, height, 3).left(width * height);
        // Filled with 'x' so that the padding behind each row has known content. If it were copied
        // along, the bytes would no longer match the packed planes.
        QByteArray u(chromaStride * chromaRows, 'x'), v(chromaStride * chromaRows, 'x');
        QByteArray packedU, packedV;
        for (int row = 0; row < chromaRows; ++row) {
            for (int x = 0; x < chromaWidth; ++x) {
                // U and V follow different patterns, so swapped planes are noticed as well as
                // shifted rows.
                u[row * chromaStride + x] = char((row * 7 + x) & 0xff);
                v[row * chromaStride + x] = char((row * 13 + x * 3) & 0xff);
            }
            // Collects the expected result beside the input: the row's real bytes without its
            // padding. In the small row that is 32 of every 48 bytes.
            packedU += u.mid(row * chromaStride, chromaWidth);
            packedV += v.mid(row * chromaStride, chromaWidth);
        }
        VideoFrame f;
        f.width = width;
        f.height = height;
        f.yStride = width;
        f.uStride = f.vStride = chromaStride;
        f.yBuffer = reinterpret_cast<uchar*>(y.data());
        f.uBuffer = reinterpret_cast<uchar*>(u.data());
        f.vBuffer = reinterpret_cast<uchar*>(v.data());
        local.receiveVideoFrame(&f, true);
        // Two, because the null frame above was the first.
        QCOMPARE(receiver.held.size(), 2);
        // The planes have to lie back to back in the order Y, U, V. For 64x16 that is 1024 + 256 +
        // 256 = 1536 bytes.
        QCOMPARE(receiver.held.last().checksum, sum(y + packedU + packedV));
    }

    void pictureOutlivesItsUser()
    {
        auto* user = new KcUser(userRecord(14), 0, true, false, nullptr);
        FrameReceiver receiver;
        // Makes the receiver hold on to a reference to the first picture, which is used below
        // after the slot has returned.
        receiver.keepFirst = 1;
        connect(user, &KcUser::signalVideoFrame, &receiver, &FrameReceiver::slotFrame, Qt::QueuedConnection);
        QByteArray picture = makePicture(64, 32, 9);
        VideoFrame f = frameOver(picture, 64, 32);
        user->receiveVideoFrame(&f, true);
        // Deleting the sender does not remove a queued call, as it belongs to the receiver. The
        // picture is therefore delivered after its user is gone, and its buffer may not depend on
        // the user's lifetime.
        delete user; // the queued picture still holds its buffer
        QTRY_COMPARE(receiver.held.size(), 1);
        QCOMPARE(receiver.held.first().checksum, sum(picture));
        // The bytes are read once more through the kept reference, so the buffer has to live as
        // long as the last reference and not just until delivery.
        const KcFrameRef kept = receiver.kept.first();
        QCOMPARE(RtcTestControl::checksum(kept.data(), kept.byteCount()), sum(picture));
    }

    // The expected texts are compact JSON with the keys in alphabetical order, as QJsonObject
    // writes them. Calls that answer with a bool are expected as 1, the others as a number.
    void companionCommands_data()
    {
        QTest::addColumn<EngineCall>("call");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("result");
        auto row = [](const char* name, EngineCall call, const char* sent, int result) {
            QTest::newRow(name) << call << QString::fromUtf8(sent) << result;
        };
        row("setVideoProfile", [](IKcEngine* e) { return e->setVideoProfile(60); },
            R"({"eventid":"ID_COMMAND_SET_VIDEO_PROFILE","from":"ID_APP_PLEXROOM","platform":"windows","property":{"videoProfile":60}})",
            0);
        row("muteRemoteVideo", [](IKcEngine* e) { return e->muteRemoteVideo(42, true); },
            R"({"eventid":"ID_COMMAND_MUTE_VIDEO","from":"ID_APP_PLEXROOM","platform":"windows","property":{"isLocal":false,"isMute":true,"uid":42}})",
            0);
        row("userInteractive", [](IKcEngine* e) { return e->userInteractive(42, true); },
            R"({"eventid":"ID_COMMAND_USER_INTERACTIVE","from":"ID_APP_PLEXROOM","platform":"windows","property":{"isStart":true,"uid":42}})",
            1);
        row("switchVideoSource", [](IKcEngine* e) { return e->switchVideoSource("rtsp://cam/1", "ID_VIDEO_SCENARIO_TEACHER"); },
            R"({"eventid":"ID_COMMAND_SWITCH_VIDEO_SOURCE","from":"ID_APP_PLEXROOM","platform":"windows","property":{"sourceinfo":"rtsp://cam/1","type":"ID_VIDEO_SCENARIO_TEACHER"}})",
            1);
        // Starting a desktop capture is sent as the same event as switchVideoSource, with a source
        // and a type that the caller does not give.
        row("startDesktopCapture", [](IKcEngine* e) { return e->startDesktopCapture(false); },
            R"({"eventid":"ID_COMMAND_SWITCH_VIDEO_SOURCE","from":"ID_APP_PLEXROOM","platform":"windows","property":{"sourceinfo":"rtsp://192.168.1.100:1554/sd_stream0","type":"ID_VIDEO_SCENARIO_RECORDEDBROADCAST"}})",
            0);
        row("setMicVolume", [](IKcEngine* e) { return int(e->setMicVolume(70)); },
            R"({"eventid":"ID_COMMAND_SET_MIC_VOLUME","from":"ID_APP_PLEXROOM","platform":"windows","property":{"volume":70}})",
            1);
        // The list is empty with and without a link, since the recording link gives no devices
        // back. This command and leaveChannel carry no "property" at all.
        row("getVideoDeviceInfo", [](IKcEngine* e) { return e->getVideoDeviceInfo().size(); },
            R"({"eventid":"ID_COMMAND_GET_VIDEO_DEVICE_INFO","from":"ID_APP_PLEXROOM","platform":"windows"})", 0);
        row("leaveChannel", [](IKcEngine* e) { return e->leaveChannel(); },
            R"({"eventid":"ID_COMMAND_EXIT_ROOM","from":"ID_APP_PLEXROOM","platform":"windows"})", 0);
        row("enableVideo sends nothing", [](IKcEngine* e) { return e->enableVideo(true); }, "", 0);
    }

    void companionCommands()
    {
        QFETCH(EngineCall, call);
        QFETCH(QString, sent);
        QFETCH(int, result);
        KcEngineForAndroid engine;
        QCOMPARE(call(&engine), result); // without a link: same result, nothing sent
        RecordingLink link;
        engine.setAndroidDevManager(&link);
        QCOMPARE(call(&engine), result);
        // The call was made twice but one text is expected: a command given without a link is lost
        // and not sent later when a link is set.
        QCOMPARE(link.sent, sent.isEmpty() ? QStringList() : QStringList {sent});
    }

    // Once the sink is taken out, no callback is still in it: it may go (a program's sink goes
    // at its end while the SDK's callback thread still reports).
    void sinkTakenOutIsNoLongerInUse_data()
    {
        // Each callback here has to reach the sink exactly once, since the test ends by comparing
        // the number of calls with 1.
        QTest::addColumn<HandlerCall>("callback");
        QTest::newRow("local join") << HandlerCall([](KcEngineEventHandler& h) { h.onJoinChannelSuccess("c", 20, 0); });
        QTest::newRow("rejoin") << HandlerCall([](KcEngineEventHandler& h) { h.onRejoinChannelSuccess("c", 20, 0); });
        QTest::newRow("local leave") << HandlerCall([](KcEngineEventHandler& h) { h.onLeaveChannel(kcrtc::RtcStats()); });
        QTest::newRow("remote join") << HandlerCall([](KcEngineEventHandler& h) { h.onUserJoined(10, 0); });
        QTest::newRow("remote drop")
            << HandlerCall([](KcEngineEventHandler& h) { h.onUserOffline(10, kcrtc::UserOfflineDropped); });
        QTest::newRow("network quality") << HandlerCall([](KcEngineEventHandler& h) { h.onNetworkQuality(0, 1, 2); });
    }

    void sinkTakenOutIsNoLongerInUse()
    {
        QFETCH(HandlerCall, callback);
        // Declared before the handler, so it outlives it.
        LingeringSink sink;
        KcEngineEventHandler handler;
        handler.setEventHandler(&sink);
        std::thread sdk([&] { callback(handler); }); // as the SDK's callback thread
        // Waits up to ten seconds for the callback to be inside the sink. If it never gets there,
        // the test fails instead of hanging.
        const bool entered = sink.entered.tryAcquire(1, 10000);
        // This call is what is being tested: it may not return before the callback on the other
        // thread has left the sink.
        if (entered)
            handler.setEventHandler(nullptr);
        // Said after the sink is out, and also when the callback never entered, so that a late one
        // does not linger.
        sink.tellTakenOut();
        // Joined before the first check, because a failing QVERIFY returns from the function and
        // destroying a thread that is still joinable ends the program.
        sdk.join();
        QVERIFY(entered);
        QVERIFY2(!sink.takenOutWhileInside, "the sink was taken out while a callback was still in it");
        // With the sink out, the same callback has to pass without reaching it, so the count stays
        // at 1.
        callback(handler);
        QCOMPARE(sink.calls.load(), 1);
    }

private:
    KcTestRoots m_roots;
    // Shared by the parameter cases; created in initTestCase once the application property is set.
    KcEngine* m_engine = nullptr;
};

// Provides a QCoreApplication without a GUI, which is enough for the properties, timers and queued
// signals used here.
QTEST_GUILESS_MAIN(TestEngineCore)
#include "tst_engine_core.moc"
