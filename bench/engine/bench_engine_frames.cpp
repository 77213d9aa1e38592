// The classroom engine's picture path for five remote classrooms sending 1920x1080 at 30 fps,
// measured against the floor of one plain copy of a picture's bytes:
//  - BM_MemcpyFullHdPicture: the floor, a plain memcpy of one picture's bytes, measured first,
//    while nothing else runs in the process ("users:1"); then the same plain copy of five users'
//    pictures into two buffers each ("users:5"): the memory traffic of any design that copies each
//    picture once, which no longer fits the caches as the single picture does.
//  - BM_TestPicture: the local RTC engine drawing the next test picture. That is the stand-in
//    sender's work (a real SDK hands over a decoded picture), so it is measured apart and left out
//    of every ratio.
//  - BM_ObserverToReceivers: the classroom's part of one picture, on a quiet pipeline (the engine
//    sends nothing): the frame observer's call with the user's copy into its pool ("copy_us"),
//    then the fan-out to the receivers in the GUI thread ("fanout_us"); "ratio" is their sum over
//    the floor, "ratio_same_bytes" over the plain copy of the five users' pictures.
//  - BM_FiveUsersLive: the whole path running, from the engine's video thread to receivers in the
//    GUI thread: pictures sent in the timed window ("frames_per_s", 150 expected), the process CPU
//    per picture without the test picture's cost ("cpu_us", "ratio_live"), and the receivers'
//    backlog ("max_queued", bounded by the users' buffers).
// Times are CPU times (the thread's, or the process's for the live path).
//
//   bench_engine_frames [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include <ikcclassroommanager.h>
#include <ikceventhandler.h>
#include <ikcengine.h>
#include <ikcuser.h>
#include <kcenginefactory.h>
#include <kcextendvideoframeobserver.h>
#include <kcframepool.h>
#include <kcuser.h>
#include <rtctestcontrol.h>
#include <rtctestpicture.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kUsers = 5;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kWindowMs = 1000;
constexpr int kWarmUpMs = 1500;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;
const unsigned kFirstUid = 201;

double cpuSeconds(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double threadCpuSeconds()
{
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double processCpuSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

class SilentSink : public IKcEventHandler
{
public:
    QObject* getObject() override { return nullptr; }
    void reserved(void*) override {}
    void joinCourseGroup(int, QString, int, QString) override {}
    void dispatchEvent(const QJsonObject&) override {}
    void sendEvent(const QJsonObject&) override {}
    void setCourseInfo(const QJsonObject&) override {}
    void setHttpRequester(IKcHttpRequester*) override {}
};

// Pictures emitted by the users (on whichever thread delivers) and received in the GUI thread.
struct Backlog
{
    std::atomic<long> emitted {0};
    std::atomic<long> received {0};
    long maxQueued = 0;
};

// A tile's stand-in: keeps the latest picture, as a tile keeps the one it shows.
class Receiver : public QObject
{
public:
    explicit Receiver(Backlog* backlog) : m_backlog(backlog) {}
    void onFrame(const KcFrameRef& frame)
    {
        const long received = ++m_backlog->received;
        m_backlog->maxQueued = std::max(m_backlog->maxQueued, m_backlog->emitted.load() - received);
        m_latest = frame;
    }

private:
    Backlog* m_backlog;
    KcFrameRef m_latest;
};

// The classroom with five remote users and a receiver each, made once; the engine sends their
// pictures only once the live benchmark starts it.
struct Classroom
{
    QTemporaryDir runtime;
    SilentSink sink;
    IKcClassRoomManager* manager = nullptr;
    std::unique_ptr<kcrtc::RtcTestControl> control;
    Backlog backlog;
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::vector<KcUser*> users;
    bool live = false;

    Classroom()
    {
        qputenv("KC_RUNTIME_DIR", runtime.path().toLocal8Bit());
        QCoreApplication::instance()->setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCoreApplication::instance()->setProperty("uid", QStringLiteral("100"));
        manager = KcEngineFactory::createClassroomManager(nullptr);
        manager->setEventHandler(&sink);
        QJsonArray members;
        for (int i = 0; i < kUsers; ++i)
            members.append(QJsonObject {{"r_uid", QString::number(kFirstUid + unsigned(i))}});
        manager->joinClassRoomAsSpeaker(QJsonObject {
            {"sc_course_number", QStringLiteral("bench-%1").arg(QCoreApplication::applicationPid())},
            {"e_code", "100"},
            {"sc_id", "1"},
            {"member", members},
        });
        control.reset(new kcrtc::RtcTestControl(manager->getEngine()->getRtcEngine()));
        // No local camera: only the remote pictures are measured.
        control->setDevices(kcrtc::RtcDeviceRegistry::Video, {});
        for (int i = 0; i < kUsers; ++i) {
            auto* user = qobject_cast<KcUser*>(manager->getUser(kFirstUid + unsigned(i))->getObject());
            users.push_back(user);
            receivers.emplace_back(new Receiver(&backlog));
            Receiver* receiver = receivers.back().get();
            QObject::connect(user, &KcUser::signalVideoFrame, user, [this](KcFrameRef) { ++backlog.emitted; },
                             Qt::DirectConnection);
            QObject::connect(user, &KcUser::signalVideoFrame, receiver,
                             [receiver](KcFrameRef frame) { receiver->onFrame(frame); }, Qt::QueuedConnection);
        }
    }

    void startSending()
    {
        if (live)
            return;
        for (int i = 0; i < kUsers; ++i)
            control->addRemoteUser(kFirstUid + unsigned(i), kWidth, kHeight, kFps);
        live = true;
    }

    quint64 dropped() const
    {
        quint64 total = 0;
        for (KcUser* user : users)
            total += user->frameStats().dropped;
        return total;
    }
};

Classroom* s_classroom = nullptr;

Classroom& classroom()
{
    if (!s_classroom)
        s_classroom = new Classroom();
    return *s_classroom;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Thread CPU seconds per picture of plain memcpy copies of pictures' bytes: with users 1, one
// picture into one buffer over and over (the floor); with more, each user's picture into two
// buffers in turn (one written while the other is shown), the copies any design that copies once
// makes, with as much memory in use as the classroom's. Each is measured once, before the
// classroom exists, so that nothing else runs while it is taken.
double plainCopies(int users, benchmark::State* state = nullptr)
{
    static std::map<int, double> measured;
    if (measured.count(users) && !state)
        return measured[users];
    std::vector<std::vector<unsigned char>> from(size_t(users), std::vector<unsigned char>(kFrameBytes, 7));
    std::vector<std::vector<unsigned char>> to(size_t(users == 1 ? 1 : 2 * users),
                                               std::vector<unsigned char>(kFrameBytes, 1));
    long copies = 0;
    const auto copy = [&] {
        const size_t user = size_t(copies % users);
        const size_t buffer = users == 1 ? 0 : 2 * user + size_t(copies / users) % 2;
        std::memcpy(to[buffer].data(), from[user].data(), kFrameBytes);
        benchmark::DoNotOptimize(to[buffer].data());
        benchmark::ClobberMemory();
        ++copies;
    };
    const double start = threadCpuSeconds();
    if (state) {
        for (auto _ : *state)
            copy();
    } else {
        for (int i = 0; i < 300; ++i)
            copy();
    }
    measured[users] = (threadCpuSeconds() - start) / double(copies);
    return measured[users];
}

double copyFloor()
{
    return plainCopies(1);
}

// Thread CPU seconds of drawing the next test picture.
double testPictureCost(benchmark::State* state = nullptr)
{
    static double cost = 0;
    if (cost > 0 && !state)
        return cost;
    kcrtc::RtcTestPicture picture;
    picture.reset(kFirstUid, kWidth, kHeight);
    long pictures = 0;
    const double start = threadCpuSeconds();
    const auto next = [&] {
        picture.advance();
        VideoFrame frame = picture.frame();
        benchmark::DoNotOptimize(frame);
        ++pictures;
    };
    if (state) {
        for (auto _ : *state)
            next();
    } else {
        for (int i = 0; i < 300; ++i)
            next();
    }
    cost = (threadCpuSeconds() - start) / double(pictures);
    return cost;
}

void BM_MemcpyFullHdPicture(benchmark::State& state)
{
    if (s_classroom) {
        state.SkipWithError("a floor is measured only before the classroom exists");
        return;
    }
    state.counters["us_per_picture"] = plainCopies(int(state.range(0)), &state) * 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_MemcpyFullHdPicture)->ArgName("users")->Arg(1)->Arg(kUsers)->Unit(benchmark::kMicrosecond);

void BM_TestPicture(benchmark::State& state)
{
    const double cost = testPictureCost(&state);
    state.counters["us_per_picture"] = cost * 1e6;
    state.counters["of_floor"] = cost / copyFloor();
}
BENCHMARK(BM_TestPicture)->Unit(benchmark::kMicrosecond);

void BM_ObserverToReceivers(benchmark::State& state)
{
    const double floor = copyFloor();
    const double sameBytes = plainCopies(kUsers);
    Classroom& room = classroom();
    if (room.live) {
        state.SkipWithError("the pipeline is running: the classroom's part is measured only while it is quiet");
        return;
    }
    KcExtendVideoFrameObserver observer;
    std::vector<kcrtc::RtcTestPicture> pictures(kUsers);
    for (int i = 0; i < kUsers; ++i)
        pictures[size_t(i)].reset(kFirstUid + unsigned(i), kWidth, kHeight);
    // Every user's buffers written once, so that no first-touch cost is counted.
    for (int round = 0; round < KcFramePool::kSlots; ++round) {
        for (int i = 0; i < kUsers; ++i) {
            VideoFrame frame = pictures[size_t(i)].frame();
            observer.onRenderVideoFrame(kFirstUid + unsigned(i), frame);
        }
        QCoreApplication::sendPostedEvents();
    }

    double copy = 0;
    double fanOut = 0;
    long frames = 0;
    const long droppedBefore = long(room.dropped());
    const long receivedBefore = room.backlog.received.load();
    for (auto _ : state) {
        for (int i = 0; i < kUsers; ++i) {
            kcrtc::RtcTestPicture& picture = pictures[size_t(i)];
            picture.advance();
            VideoFrame frame = picture.frame();
            const double start = threadCpuSeconds();
            observer.onRenderVideoFrame(kFirstUid + unsigned(i), frame);
            copy += threadCpuSeconds() - start;
        }
        const double start = threadCpuSeconds();
        QCoreApplication::sendPostedEvents();
        fanOut += threadCpuSeconds() - start;
        frames += kUsers;
    }
    const double perFrame = (copy + fanOut) / double(frames);
    state.counters["copy_us"] = copy / double(frames) * 1e6;
    state.counters["fanout_us"] = fanOut / double(frames) * 1e6;
    state.counters["classroom_us"] = perFrame * 1e6;
    state.counters["floor_us"] = floor * 1e6;
    state.counters["ratio"] = perFrame / floor;
    state.counters["ratio_same_bytes"] = perFrame / sameBytes;
    state.SetBytesProcessed(int64_t(frames) * int64_t(kFrameBytes));
    if (room.dropped() != quint64(droppedBefore) || room.backlog.received.load() - receivedBefore != frames)
        state.SkipWithError("a picture was dropped or did not reach its receiver");
}
BENCHMARK(BM_ObserverToReceivers)->Unit(benchmark::kMicrosecond);

void BM_FiveUsersLive(benchmark::State& state)
{
    const double floor = copyFloor();
    const double generate = testPictureCost();
    Classroom& room = classroom();
    if (!room.live) {
        room.startSending();
        runEventLoop(kWarmUpMs); // pictures flowing, every buffer touched
    }
    long sentTotal = 0;
    long receivedTotal = 0;
    double cpuTotal = 0;
    double seconds = 0;
    room.backlog.maxQueued = 0;
    const quint64 droppedBefore = room.dropped();
    for (auto _ : state) {
        const long sentBefore = room.backlog.emitted.load();
        const long receivedBefore = room.backlog.received.load();
        const double cpuStart = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoop(kWindowMs);
        cpuTotal += processCpuSeconds() - cpuStart;
        // Counted where they are sent, so pictures queued before the window do not count in it.
        sentTotal += room.backlog.emitted.load() - sentBefore;
        receivedTotal += room.backlog.received.load() - receivedBefore;
        const double elapsed = double(wall.nsecsElapsed()) / 1e9;
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    const double perFrame = sentTotal > 0 ? cpuTotal / double(sentTotal) - generate : 0;
    state.counters["frames_per_s"] = seconds > 0 ? double(sentTotal) / seconds : 0;
    state.counters["received_per_s"] = seconds > 0 ? double(receivedTotal) / seconds : 0;
    state.counters["cpu_us"] = perFrame * 1e6;
    state.counters["test_picture_us"] = generate * 1e6;
    state.counters["ratio_live"] = perFrame / floor;
    state.counters["max_queued"] = double(room.backlog.maxQueued);
    state.counters["dropped"] = double(room.dropped() - droppedBefore);
    state.SetBytesProcessed(int64_t(sentTotal) * int64_t(kFrameBytes));
    // Each user holds at most its pool's buffers; more queued pictures would mean a growing backlog.
    if (room.backlog.maxQueued > long(kUsers * KcFramePool::kSlots))
        state.SkipWithError("the receivers' backlog grew beyond the users' buffers");
    if (sentTotal == 0)
        state.SkipWithError("no picture was sent");
}
BENCHMARK(BM_FiveUsersLive)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_classroom) {
        s_classroom->manager->leaveClassRoom();
        qputenv("KC_RUNTIME_DIR", QByteArray());
    }
    return 0;
}
