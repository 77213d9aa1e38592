// The local RTC engine: its threads, the loopback meeting of engines in one channel, scripting,
// parameters, devices and the external source's life cycle.
#include "kctestroots.h"

#include <idevicemanagers.h>
#include <iexternalvideosource.h>
#include <irtcengine.h>
#include <irtceventhandler.h>
#include <irtcparameter.h>
#include <ivideoframeobserver.h>
#include <rtcchannelbus.h>
#include <rtctestcontrol.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QUdpSocket>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace kcrtc;

namespace {

// Thirty-two hexadecimal characters that initialize() accepts, where a text such as "not-an-id" is
// answered with ErrInvalidAppId. The array is static, so the pointer put into the context stays
// good after makeEngine() returns.
const char kAppId[] = "0123456789abcdef0123456789abcdef";

// Records the callbacks of one engine with their threads.
class RecordingHandler : public IRtcEngineEventHandler
{
public:
    // One callback, flattened to a line of text, and the thread it came in on.
    struct Call
    {
        QString text;
        std::thread::id thread;
    };
    void onJoinChannelSuccess(const char* channel, UserId uid, int) override
    {
        // Chained arg() calls fill the lowest marker still left, so a channel name that itself
        // held %1 would swallow the uid. The names used here hold no percent sign.
        add(QStringLiteral("join %1 %2").arg(channel).arg(uid));
    }
    void onLeaveChannel(const RtcStats&) override { add(QStringLiteral("leave")); }
    void onUserJoined(UserId uid, int) override { add(QStringLiteral("userJoined %1").arg(uid)); }
    void onUserOffline(UserId uid, UserOfflineReason reason) override
    {
        // The reason is written as its number: the tests expect 0 after leaveChannel() and 1 for a
        // killed peer or UserOfflineDropped.
        add(QStringLiteral("userOffline %1 %2").arg(uid).arg(int(reason)));
    }
    void onAudioVolumeIndication(const AudioVolumeInfo*, unsigned, int total) override
    {
        // The level of single speakers is dropped; the tests look at the total alone.
        add(QStringLiteral("volume %1").arg(total));
    }
    void onAudioDeviceStateChanged(const char* id, int type, int state) override
    {
        add(QStringLiteral("audioDevice %1 %2 %3").arg(id).arg(type).arg(state));
    }
    void onVideoDeviceStateChanged(const char* id, int type, int state) override
    {
        add(QStringLiteral("videoDevice %1 %2 %3").arg(id).arg(type).arg(state));
    }
    void onVideoSizeChanged(UserId uid, int w, int h, int) override
    {
        add(QStringLiteral("size %1 %2x%3").arg(uid).arg(w).arg(h));
    }
    void onStreamMessage(UserId uid, int, const char* data, size_t length) override
    {
        // The length is passed on, so the data need not end in a null byte.
        add(QStringLiteral("message %1 %2").arg(uid).arg(QString::fromUtf8(data, int(length))));
    }

    // The engine's callback thread appends while the test thread polls, so the texts are copied
    // under the lock and the caller works on its own list.
    QStringList texts() const
    {
        QMutexLocker lock(&m_mutex);
        QStringList out;
        for (const Call& c : m_calls)
            out.append(c.text);
        return out;
    }
    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Matches a whole entry, not a part of one. Entries are never removed, so the answer stays
    // true once the callback has come, and a negative check covers the whole life of the handler.
    bool has(const QString& text) const { return texts().contains(text); }

private:
    // Runs on the thread that delivers the callback, which is why the thread id has to be taken
    // here and not when the list is read.
    void add(const QString& text)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({text, std::this_thread::get_id()});
    }
    // Mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

// Keeps what the video thread hands over: per uid the count, size and checksum of the last picture.
class RecordingObserver : public IVideoFrameObserver
{
public:
    bool onCaptureVideoFrame(VideoFrame&) override
    {
        // Counted without the mutex; the counter is atomic and the test reads it with load().
        ++captured;
        return true;
    }
    bool onPreEncodeVideoFrame(VideoFrame&) override { return true; }
    bool onRenderVideoFrame(UserId uid, VideoFrame& frame) override
    {
        QMutexLocker lock(&mutex);
        ++count[uid];
        size[uid] = QSize(frame.width, frame.height);
        // Takes the three planes as one block that starts at yBuffer, without padding between rows
        // or planes: a 16x8 picture is 16 * 8 * 3 / 2 = 192 bytes. The cast makes the whole
        // product a size_t.
        checksums[uid].append(kcrtc::RtcTestControl::checksum(frame.yBuffer, size_t(frame.width) * frame.height * 3 / 2));
        // Stored as a hash because QSet needs a qHash() for its element type, which
        // std::thread::id does not bring along.
        threads.insert(std::hash<std::thread::id>()(std::this_thread::get_id()));
        return true;
    }
    // Gives 0 for a uid that has had no picture yet. It takes the mutex itself, so calling it
    // while holding that mutex would deadlock.
    int frames(UserId uid)
    {
        QMutexLocker lock(&mutex);
        return count.value(uid);
    }
    // Public because the tests lock it themselves to read size, checksums and threads. While a
    // test holds it, the video thread waits in onRenderVideoFrame(), so it should be held briefly.
    QMutex mutex;
    QHash<UserId, int> count;
    QHash<UserId, QSize> size;
    QHash<UserId, QVector<quint64>> checksums;
    QSet<size_t> threads;
    std::atomic<int> captured {0};
};

// An external source that counts its life-cycle calls.
class CountingSource : public IExternalVideoSource
{
public:
    // The counter belongs to the test, not to the source: it must still be readable after the
    // engine has deleted the source, and so has to outlive it.
    explicit CountingSource(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
    ~CountingSource() override { ++*m_destroyed; }
    bool onInitialize(IVideoFrameConsumer* c) override
    {
        // Kept so that the test can push pictures into the engine through it.
        consumer = c;
        log.append("init");
        return true;
    }
    void onDispose() override { log.append("dispose"); }
    bool onStart() override
    {
        log.append("start");
        return true;
    }
    void onStop() override { log.append("stop"); }
    VideoPixelFormat getBufferType() override { return VideoPixelI420; }

    IVideoFrameConsumer* consumer = nullptr;
    // Not locked. The test reads it straight after an engine call, which works as long as the
    // engine makes these calls before its own call returns.
    QStringList log;

private:
    std::atomic<int>* m_destroyed;
};

// Returns an initialised engine that the caller must release(), or null when initialize() fails;
// in that case the engine has already been released. The handler is passed as a bare pointer, so
// it must live until the engine is released.
IRtcEngine* makeEngine(RecordingHandler* handler)
{
    IRtcEngine* engine = createRtcEngine();
    RtcEngineContext context;
    context.eventHandler = handler;
    context.appId = kAppId;
    if (engine->initialize(context) != 0) {
        engine->release();
        return nullptr;
    }
    return engine;
}

// Passes a JSON text to the engine through its parameter interface and returns the engine's
// answer; -999 stands for a failed lookup of the interface. The interface is released before
// returning, so repeated calls keep no reference.
int setParameters(IRtcEngine* engine, const char* text)
{
    void* inter = nullptr;
    if (engine->queryInterface(InterfaceParameter, &inter) != 0)
        return -999;
    auto* p = static_cast<IRtcParameter*>(inter);
    const int result = p->setParameters(text);
    p->release();
    return result;
}

// Sets the observer, or removes it when given null. The tests remove theirs before it goes out of
// scope, since the video thread calls it. QCOMPARE returns from this helper alone, not from the
// test that called it: a failure is recorded and the test runs on.
void registerObserver(IRtcEngine* engine, IVideoFrameObserver* observer)
{
    void* inter = nullptr;
    QCOMPARE(engine->queryInterface(InterfaceMediaEngine, &inter), 0);
    auto* media = static_cast<IMediaEngine*>(inter);
    QCOMPARE(media->registerVideoFrameObserver(observer), 0);
    media->release();
}

} // namespace

// Each private slot is one test that Qt Test calls by itself, with a matching _data slot supplying
// its rows. Engine calls are made on the test thread and their effects arrive as callbacks on
// other threads, so the tests poll with QTRY_ macros where they expect something and wait a fixed
// time where they expect nothing.
class TestEngineRtc : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and each data row. The record of calls and the faults are
    // static in RtcTestControl, shared by the engines of this process, so a fault left by one test
    // would otherwise reach the next.
    void init()
    {
        RtcTestControl::clearCalls();
        RtcTestControl::clearFaults();
    }

    void joinReportsOnTheCallbackThread()
    {
        KcTestRoots roots;
        RecordingHandler handler;
        IRtcEngine* engine = makeEngine(&handler);
        QVERIFY(engine);
        RtcTestControl control(engine);
        QVERIFY(control.isValid());
        // A probe inside a program finds the engine until it is released.
        QVERIFY(RtcTestControl::liveEngines().contains(engine));

        int stream = 0;
        // A data stream needs a joined channel: the same call answers 0 in
        // enginesInOneChannelSeeEachOther(), where it comes after the join.
        QCOMPARE(engine->createDataStream(&stream, true, true), int(ErrNotReady));
        // Neither refused name leaves a trace: the engine still accepts the proper join below.
        QCOMPARE(engine->joinChannel(nullptr, "", nullptr, 5), int(ErrInvalidChannelName));
        QCOMPARE(engine->joinChannel(nullptr, "bad/name", nullptr, 5), int(ErrInvalidChannelName));
        QCOMPARE(engine->joinChannel(nullptr, "room-a", nullptr, 5), 0);
        // There is no wait after the first join, so the refusal must not depend on its callback
        // having arrived.
        QCOMPARE(engine->joinChannel(nullptr, "room-a", nullptr, 5), int(ErrJoinChannelRejected));
        QTRY_VERIFY(handler.has(QStringLiteral("join room-a 5")));
        // Copied by value, because calls() returns a temporary list and a reference into it would
        // dangle. Taking the first entry also requires that no other callback comes before the
        // join.
        const RecordingHandler::Call join = handler.calls().first();
        QCOMPARE(join.thread, control.callbackThreadId());
        QVERIFY(join.thread != std::this_thread::get_id());

        QCOMPARE(engine->leaveChannel(), 0);
        QTRY_VERIFY(handler.has(QStringLiteral("leave")));
        QVERIFY(!control.isJoined());

        // A fault makes the operation answer its code and change nothing.
        RtcTestControl::setFault(QStringLiteral("joinChannel"), ErrJoinChannelRejected);
        QCOMPARE(engine->joinChannel(nullptr, "room-a", nullptr, 5), int(ErrJoinChannelRejected));
        QVERIFY(!control.isJoined());
        // The record writes null pointers as null and strings without quotes. The list passed to
        // calls() picks out methods by name.
        QVERIFY(RtcTestControl::calls(QStringList {QStringLiteral("joinChannel")})
                    .contains(QStringLiteral("joinChannel(null, room-a, null, 5)")));
        RtcTestControl::clearFaults();
        engine->release();
        // The pointer is compared as an address here and must not be followed any more after
        // release().
        QVERIFY(!RtcTestControl::liveEngines().contains(engine));

        // Without a valid application id the engine stays uninitialised.
        IRtcEngine* bare = createRtcEngine();
        RtcEngineContext context;
        context.appId = "not-an-id";
        QCOMPARE(bare->initialize(context), int(ErrInvalidAppId));
        QCOMPARE(bare->joinChannel(nullptr, "room-a", nullptr, 5), int(ErrNotInitialized));
        // An engine whose initialize() failed still has to be released.
        bare->release();
    }

    void enginesInOneChannelSeeEachOther()
    {
        KcTestRoots roots;
        RecordingHandler handlerA, handlerB;
        IRtcEngine* a = makeEngine(&handlerA);
        IRtcEngine* b = makeEngine(&handlerB);
        QVERIFY(a && b);
        RecordingObserver observer;
        // Registered before the join, so that b's first pictures are seen as well.
        registerObserver(b, &observer);

        VideoEncoderConfiguration config;
        config.width = 320;
        config.height = 180;
        config.frameRate = 15;
        QCOMPARE(a->setVideoEncoderConfiguration(config), 0);
        QCOMPARE(a->enableVideo(), 0);
        // The roles decide who sends pictures, not who is announced: below, the broadcaster is
        // told of the audience as well.
        QCOMPARE(a->setClientRole(ClientRoleBroadcaster), 0);
        QCOMPARE(b->setClientRole(ClientRoleAudience), 0);
        QCOMPARE(a->joinChannel(nullptr, "shared-room", nullptr, 101), 0);
        QCOMPARE(b->joinChannel(nullptr, "shared-room", nullptr, 202), 0);

        // Ten seconds instead of the five that QTRY_VERIFY allows, since the two engines first
        // have to find each other.
        QTRY_VERIFY_WITH_TIMEOUT(handlerA.has(QStringLiteral("userJoined 202")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(handlerB.has(QStringLiteral("userJoined 101")), 10000);
        // The broadcaster's picture reaches the audience at its size, from the video thread.
        QTRY_VERIFY_WITH_TIMEOUT(observer.frames(101) >= 5, 10000);
        {
            // The block ends the lock before the polling below, so the video thread is not held up
            // longer than these checks take.
            QMutexLocker lock(&observer.mutex);
            QCOMPARE(observer.size.value(101), QSize(320, 180));
            // The pictures all came on a single thread, and the next check shows that it is not
            // the test's own.
            QCOMPARE(observer.threads.size(), 1);
            QVERIFY(!observer.threads.contains(std::hash<std::thread::id>()(std::this_thread::get_id())));
            // The picture moves: consecutive pictures differ.
            const QVector<quint64>& sums = observer.checksums.value(101);
            // At least five checksums are present after the wait above, so both indexes are valid.
            QVERIFY(sums.at(sums.size() - 1) != sums.at(sums.size() - 2));
        }
        QTRY_VERIFY(handlerB.has(QStringLiteral("size 101 320x180")));
        QCOMPARE(RtcTestControl(b).remoteUsers(), QList<UserId> {101});

        int stream = 0;
        QCOMPARE(a->createDataStream(&stream, true, true), 0);
        // The 5 is the length of "hello" without its closing null; the receiver's handler rebuilds
        // the text from that length.
        QCOMPARE(a->sendStreamMessage(stream, "hello", 5), 0);
        QTRY_VERIFY(handlerB.has(QStringLiteral("message 101 hello")));

        // A normal leave is a quit (reason 0).
        QCOMPARE(a->leaveChannel(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(handlerB.has(QStringLiteral("userOffline 101 0")), 10000);
        QVERIFY(RtcTestControl(b).remoteUsers().isEmpty());
        registerObserver(b, nullptr);
        a->release();
        b->release();
    }

    // A classroom program killed and started again joins under its uid from a new engine before
    // its old engine's heartbeat has run out: the old one timing out does not take the user out
    // of the channel; the user leaves when the last of its engines is gone.
    void userStartedAgainStaysInTheChannel()
    {
        KcTestRoots roots;
        // The process id keeps test runs going on at the same time out of each other's channel.
        const QString channel = QStringLiteral("restart-%1").arg(QCoreApplication::applicationPid());
        // Starts a separate process as uid 101, because only a process can be killed without
        // leaving the channel first. Its error output goes straight to the test's own, while
        // standard output stays with QProcess for the check below. QProcess kills a child still
        // running when it is destroyed, so a test that ends early leaves no peer behind.
        const auto startPeer = [&channel](QProcess& peer) {
            peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            peer.setProgram(QStringLiteral(KC_ENGINE_PEER));
            peer.setArguments({channel, QStringLiteral("101")});
            peer.start();
            return peer.waitForStarted(5000);
        };
        RecordingHandler handler;
        IRtcEngine* listener = makeEngine(&handler);
        QVERIFY(listener);
        QCOMPARE(listener->joinChannel(nullptr, channel.toUtf8().constData(), nullptr, 202), 0);

        QProcess first;
        QVERIFY(startPeer(first));
        QTRY_VERIFY_WITH_TIMEOUT(handler.has(QStringLiteral("userJoined 101")), 15000);
        QProcess second;
        QVERIFY(startPeer(second));
        // The second engine is heard before the first one is killed.
        QByteArray heard;
        // The macro evaluates this expression again and again, and each read empties the buffer.
        // Adding to heard keeps earlier pieces, so the text is found even when it arrives split
        // over two reads.
        QTRY_VERIFY_WITH_TIMEOUT((heard += second.readAllStandardOutput()).contains("ID_COMMAND_REMOTE_USER_JOIN_ROOM"), 15000);
        first.kill();
        QVERIFY(first.waitForFinished(5000));
        // Well past the heartbeat's timeout.
        QTest::qWait(2 * 3500);
        // On failure the message lists the callbacks that did arrive.
        QVERIFY2(!handler.has(QStringLiteral("userOffline 101 1")), qPrintable(handler.texts().join(", ")));
        // Two engines have used this uid, yet it is listed once.
        QCOMPARE(RtcTestControl(listener).remoteUsers(), QList<UserId> {101});

        second.kill();
        QVERIFY(second.waitForFinished(5000));
        // With the second peer killed too, no engine holds the uid, and the user goes with reason
        // 1, not the 0 of a normal leave.
        QTRY_VERIFY_WITH_TIMEOUT(handler.has(QStringLiteral("userOffline 101 1")), 15000);
        QVERIFY(RtcTestControl(listener).remoteUsers().isEmpty());
        listener->release();
    }

    // Classrooms with their own runtime roots meet in one channel only through a common bus root.
    // Another local user can send datagrams to an engine's loopback port, claiming any uid: only
    // datagrams with the channel's key, kept in the owner's private folder, make a member.
    void datagramWithoutTheChannelKeyMakesNoMember()
    {
        KcTestRoots roots;
        RecordingHandler handler;
        IRtcEngine* engine = makeEngine(&handler);
        QVERIFY(engine);
        const char* channel = "keyed-room";
        QCOMPARE(engine->joinChannel(nullptr, channel, nullptr, 202), 0);
        const QString folder = RtcChannelBus::channelFolder(QString::fromLatin1(channel));
        QTRY_VERIFY(!QDir(folder).entryList({"*.member"}, QDir::Files).isEmpty());
        // One engine has joined, so the first member file is its own.
        const QString memberFile = folder + '/' + QDir(folder).entryList({"*.member"}, QDir::Files).first();
        QFile member(memberFile);
        QVERIFY(member.open(QIODevice::ReadOnly));
        // A missing or unreadable port becomes 0 through toInt(), which the next check catches.
        const quint16 port = quint16(QJsonDocument::fromJson(member.readAll()).object().value("port").toInt());
        QVERIFY(port > 0);
        QFile keyFile(folder + "/channel.key");
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QString key = QString::fromLatin1(keyFile.readAll().trimmed());
        // Masks out the read bits of group and others; both must be unset.
        QCOMPARE(keyFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        QUdpSocket forger;
        // Port 0 lets the system choose a free one.
        QVERIFY(forger.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // Builds a greeting that differs from call to call in its key alone. An undefined value
        // leaves the key member out altogether, which is not the same as sending an empty or null
        // one.
        const auto hello = [&](const QJsonValue& withKey) {
            QJsonObject datagram{{"kcrtc", 1}, {"type", "hello"}, {"channel", channel}, {"uid", 101},
                                 {"pid", double(QCoreApplication::applicationPid())}, {"broadcaster", true},
                                 {"video", QJsonObject{{"on", false}, {"w", 0}, {"h", 0}, {"fps", 0}}}};
            if (!withKey.isUndefined())
                datagram.insert("key", withKey);
            forger.writeDatagram(QJsonDocument(datagram).toJson(QJsonDocument::Compact), QHostAddress::LocalHost, port);
        };
        hello(QJsonValue::Undefined);
        hello(QString(64, QLatin1Char('0')));
        // That nothing happens can only be shown by waiting. The accepted greeting below is given
        // up to five seconds, but is polled and ends as soon as the user is announced.
        QTest::qWait(1000);
        QVERIFY(!handler.has(QStringLiteral("userJoined 101")));
        // The same datagram with the key is a member: the refusal was for the key alone.
        hello(key);
        QTRY_VERIFY_WITH_TIMEOUT(handler.has(QStringLiteral("userJoined 101")), 5000);
        QCOMPARE(engine->leaveChannel(), 0);
        engine->release();
    }

    // Two rows: without a common bus folder engine a stays alone, with one all three engines meet.
    void busRootJoinsSeparateRuntimeRoots_data()
    {
        QTest::addColumn<bool>("sharedBus");
        QTest::newRow("separate runtime roots") << false;
        QTest::newRow("separate runtime roots, one bus folder") << true;
    }

    void busRootJoinsSeparateRuntimeRoots()
    {
        QFETCH(bool, sharedBus);
        KcTestRoots roots;
        const QString runA = roots.path() + "/run-a", runB = roots.path() + "/run-b", bus = roots.path() + "/bus";
        if (sharedBus)
            qputenv("KC_RTC_BUS_DIR", bus.toUtf8());
        // Unsets the variable however the test ends, including the early return of a failed check,
        // so that later rows and tests do not inherit the bus folder.
        struct BusGuard
        {
            ~BusGuard() { qunsetenv("KC_RTC_BUS_DIR"); }
        } busGuard;

        RecordingHandler handlerA, handlerB, handlerC;
        IRtcEngine* a = makeEngine(&handlerA);
        IRtcEngine* b = makeEngine(&handlerB);
        IRtcEngine* c = makeEngine(&handlerC);
        QVERIFY(a && b && c);
        // The environment belongs to the whole process, so the roots are switched between joins.
        // The engines exist already at this point: the member counts below hold because the root
        // is looked up on joining, not on creation. Waiting for each join before the next change
        // keeps an engine from picking up its neighbour's root.
        qputenv("KC_RUNTIME_DIR", runA.toUtf8());
        QCOMPARE(a->joinChannel(nullptr, "two-rooms", nullptr, 101), 0);
        QTRY_VERIFY(handlerA.has(QStringLiteral("join two-rooms 101")));
        qputenv("KC_RUNTIME_DIR", runB.toUtf8());
        QCOMPARE(b->joinChannel(nullptr, "two-rooms", nullptr, 202), 0);
        QTRY_VERIFY(handlerB.has(QStringLiteral("join two-rooms 202")));
        // The variable is not changed again, so c joins under run-b.
        QCOMPARE(c->joinChannel(nullptr, "two-rooms", nullptr, 303), 0);

        // b and c share a runtime root, so they meet in every case.
        QTRY_VERIFY_WITH_TIMEOUT(handlerB.has(QStringLiteral("userJoined 303")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(handlerC.has(QStringLiteral("userJoined 202")), 10000);
        // Counts the member files at any depth below the root's kcrtc folder. A folder that does
        // not exist counts as 0, which the shared case needs for run-a and run-b.
        const auto members = [](const QString& root) {
            QStringList found;
            QDirIterator it(root + "/kcrtc", {QStringLiteral("*.member")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            return found.size();
        };
        // With the shared bus its folder holds 3 members and the runtime roots 0; without it run-a
        // holds 1, for a, and run-b 2, for b and c.
        if (sharedBus) {
            QTRY_VERIFY_WITH_TIMEOUT(handlerA.has(QStringLiteral("userJoined 202")), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(handlerB.has(QStringLiteral("userJoined 101")), 10000);
            QCOMPARE(members(bus), 3);
            QCOMPARE(members(runA) + members(runB), 0);
        } else {
            QCOMPARE(members(runA), 1);
            QCOMPARE(members(runB), 2);
            // Checked after b and c have met, so an announcement from a would have had time to
            // arrive too.
            QCOMPARE(RtcTestControl(b).remoteUsers(), QList<UserId> {303});
            QVERIFY(RtcTestControl(a).remoteUsers().isEmpty());
        }
        a->release();
        b->release();
        c->release();
    }

    void scriptedUsersAndPictures()
    {
        KcTestRoots roots;
        RecordingHandler handler;
        IRtcEngine* engine = makeEngine(&handler);
        QVERIFY(engine);
        RtcTestControl control(engine);
        RecordingObserver observer;
        registerObserver(engine, &observer);

        // A user scripted before the join is announced right after it.
        control.addRemoteUser(77, 64, 32, 30);
        QCOMPARE(engine->joinChannel(nullptr, "scripted", nullptr, 1), 0);
        QTRY_VERIFY(handler.has(QStringLiteral("userJoined 77")));
        // Pictures of the scripted user arrive before the test has pushed one.
        QTRY_VERIFY(observer.frames(77) > 0);

        // Exact content: the next picture carries these bytes.
        QByteArray picture(16 * 8 * 3 / 2, '\0');
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7);
        // The same function and the same 192 bytes as in RecordingObserver, so equal sums mean
        // that the picture arrived unchanged.
        const quint64 expected = RtcTestControl::checksum(reinterpret_cast<const uchar*>(picture.constData()),
                                                          size_t(picture.size()));
        control.pushRemoteFrame(77, picture, 16, 8);
        // The lambda runs anew on each try and holds the mutex just for that look. It searches the
        // whole list, because other pictures may have followed the pushed one.
        QTRY_VERIFY([&] {
            QMutexLocker lock(&observer.mutex);
            return observer.checksums.value(77).contains(expected);
        }());
        QTRY_VERIFY(handler.has(QStringLiteral("size 77 16x8")));

        // Muting the user's video stops its pictures.
        QCOMPARE(setParameters(engine, "{\"rtc.video.mute_peer\":{\"uid\":77,\"mute\":true}}"), 0);
        QTest::qWait(100);
        // The first wait lets pictures already on their way arrive; from this count on, none may
        // be added for 300 ms.
        const int muted = observer.frames(77);
        QTest::qWait(300);
        QCOMPARE(observer.frames(77), muted);

        control.removeRemoteUser(77, UserOfflineDropped);
        QTRY_VERIFY(handler.has(QStringLiteral("userOffline 77 1")));
        registerObserver(engine, nullptr);
        engine->release();
    }

    // Each row gives the JSON text, the expected answer, the key to read back and its expected
    // value as text. In the refused rows nothing is stored under the key, which parameters() turns
    // into an empty text.
    void parameters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("known bool") << "{\"rtc.video.mute_me\":true}" << 0 << "rtc.video.mute_me" << "true";
        QTest::newRow("unknown key is kept") << "{\"che.audio.enable.aec\":true}" << 0 << "che.audio.enable.aec"
                                             << "true";
        QTest::newRow("object value") << "{\"che.video.lowBitRateStreamParameter\":{\"width\":320}}" << 0
                                      << "che.video.lowBitRateStreamParameter" << "{\"width\":320}";
        QTest::newRow("not JSON") << "{\"rtc.video.mute_me\":tru" << int(ErrInvalidArgument) << "rtc.video.mute_me"
                                  << "";
        // The number 1 is not converted to true: a known key insists on its type.
        QTest::newRow("wrong type") << "{\"rtc.video.mute_me\":1}" << int(ErrInvalidArgument) << "rtc.video.mute_me"
                                    << "";
        QTest::newRow("peer mute without uid") << "{\"rtc.video.mute_peer\":{\"mute\":true}}"
                                               << int(ErrInvalidArgument) << "rtc.video.mute_peer" << "";
        QTest::newRow("camera index out of range") << "{\"che.video.local.camera_index\":9}"
                                                   << int(ErrInvalidArgument) << "che.video.local.camera_index" << "";
        QTest::newRow("camera index 1024 keeps the camera") << "{\"che.video.local.camera_index\":1024}" << 0
                                                             << "che.video.local.camera_index" << "1024";
    }

    void parameters()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, key);
        QFETCH(QString, value);
        RecordingHandler handler;
        IRtcEngine* engine = makeEngine(&handler);
        QVERIFY(engine);
        QCOMPARE(setParameters(engine, text.toUtf8().constData()), result);
        const QJsonValue stored = RtcTestControl(engine).parameter(key);
        // Brings the stored value into the text form of the data rows: objects as compact JSON,
        // bools as words, the rest as numbers. QString::number() keeps six significant digits, so
        // 1024 comes out as "1024" but 1234567 would become "1.23457e+06".
        const QString storedText = stored.isUndefined() ? QString()
            : stored.isObject() ? QString::fromUtf8(QJsonDocument(stored.toObject()).toJson(QJsonDocument::Compact))
            : stored.isBool()   ? (stored.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                : QString::number(stored.toDouble());
        QCOMPARE(storedText, value);
        engine->release();
    }

    void devicesAndVolume()
    {
        RecordingHandler handler;
        IRtcEngine* engine = makeEngine(&handler);
        QVERIFY(engine);
        RtcTestControl control(engine);
        // The new list replaces the old one: mic-a is reported with state 1, the default
        // microphone, now gone, with state 8, and the current device moves to the first entry.
        control.setDevices(RtcDeviceRegistry::Recording,
                           {{QStringLiteral("mic-a"), QStringLiteral("A")}, {QStringLiteral("mic-b"), QStringLiteral("B")}});
        QTRY_VERIFY(handler.has(QStringLiteral("audioDevice mic-a 1 1")));
        QTRY_VERIFY(handler.has(QStringLiteral("audioDevice kcrtc-microphone-0 1 8")));
        QCOMPARE(control.currentDevice(RtcDeviceRegistry::Recording), QStringLiteral("mic-a"));
        // An empty list takes the default camera away.
        control.setDevices(RtcDeviceRegistry::Video, {});
        QTRY_VERIFY(handler.has(QStringLiteral("videoDevice kcrtc-camera-0 3 8")));

        void* inter = nullptr;
        QCOMPARE(engine->queryInterface(InterfaceAudioDeviceManager, &inter), 0);
        auto* audio = static_cast<IAudioDeviceManager*>(inter);
        // The collection is a separate object that has to be released by itself, apart from the
        // device manager.
        IDeviceCollection* mics = audio->enumerateRecordingDevices();
        QCOMPARE(mics->getCount(), 2);
        char name[kMaxDeviceIdLength];
        char id[kMaxDeviceIdLength];
        QCOMPARE(mics->getDevice(1, name, id), 0);
        QCOMPARE(QString::fromUtf8(id), QStringLiteral("mic-b"));
        // Indexes start at 0, so with two microphones 2 is the first one out of range.
        QCOMPARE(mics->getDevice(2, name, id), int(ErrInvalidArgument));
        mics->release();
        QCOMPARE(audio->setRecordingDeviceVolume(256), int(ErrInvalidArgument));
        QCOMPARE(audio->setRecordingDeviceVolume(128), 0);
        // Read back through the control: 128 was stored, and the refused 256 was not.
        QCOMPARE(control.deviceVolume(RtcDeviceRegistry::Recording), 128);

        // The recording test reports the microphone level at its interval.
        control.setRecordingLevel(90);
        QCOMPARE(audio->startRecordingDeviceTest(50), 0);
        // Three reports, not one, show that the level is repeated and not sent once at the start.
        QTRY_VERIFY(handler.texts().count(QStringLiteral("volume 90")) >= 3);
        QCOMPARE(audio->stopRecordingDeviceTest(), 0);
        audio->release();
        engine->release();
    }

    void externalSourceFollowsLocalCapture()
    {
        RecordingHandler handler;
        IRtcEngine* engine = makeEngine(&handler);
        QVERIFY(engine);
        RtcTestControl control(engine);
        std::atomic<int> destroyed {0};
        // Made with new because the engine takes it over and deletes it.
        auto* source = new CountingSource(&destroyed);
        QCOMPARE(engine->setExternalVideoSource(2, source), 0);
        QCOMPARE(source->log, QStringList {QStringLiteral("init")});
        // Started only while the local video is captured (video on and preview or publishing).
        QCOMPARE(engine->enableVideo(), 0);
        // Turning the video on adds nothing to the log; "start" comes with the preview.
        QCOMPARE(source->log.size(), 1);
        QCOMPARE(engine->startPreview(), 0);
        QCOMPARE(source->log.last(), QStringLiteral("start"));

        RecordingObserver observer;
        registerObserver(engine, &observer);
        QByteArray black(640 * 360 * 3 / 2, '\0');
        // The picture is 640 * 360 * 3 / 2 = 345600 bytes, handed over through the consumer that
        // onInitialize() stored.
        source->consumer->consumeRawVideoFrame(reinterpret_cast<const uchar*>(black.constData()), VideoPixelI420,
                                               640, 360, 0, 0);
        QTRY_COMPARE(observer.captured.load(), 1);
        QCOMPARE(control.externalFrameSize(), QSize(640, 360));

        QCOMPARE(engine->stopPreview(), 0);
        QCOMPARE(source->log.last(), QStringLiteral("stop"));
        // Replacing the source with null ends its life, so source must not be used after this
        // call. That is why the counter is checked and not the log.
        QCOMPARE(engine->setExternalVideoSource(0, nullptr), 0);
        QCOMPARE(destroyed.load(), 1); // disposed and deleted by the engine
        registerObserver(engine, nullptr);
        engine->release();
    }
};

// Supplies main() with a QCoreApplication, which the process id, QProcess and the waiting macros
// work with, and needs no display.
QTEST_GUILESS_MAIN(TestEngineRtc)
#include "tst_engine_rtc.moc"
