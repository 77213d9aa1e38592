// Five remote classrooms sending 1920x1080 at 30 fps, from the RTC engine's video thread through the
// frame observer, the classroom manager and the users to receivers in the GUI thread (as video
// tiles are): the process CPU time per delivered picture against a plain memcpy of the same bytes
// (counter "ratio"; "ratio_cold" against copies over a working set as large as the pipeline's),
// and the receivers' backlog (counter "max_queued", which must stay bounded).
//
//   bench_engine_frames [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include <ikcclassroommanager.h>
#include <ikceventhandler.h>
#include <ikcengine.h>
#include <ikcuser.h>
#include <kcenginefactory.h>
#include <kcframepool.h>
#include <kcuser.h>
#include <rtctestcontrol.h>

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
#include <memory>
#include <vector>

namespace {

constexpr int kUsers = 5;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kWindowMs = 1000;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;
const unsigned kFirstUid = 201;

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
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

// Counts pictures emitted (on the video thread) and received (in the GUI thread).
struct Backlog
{
    std::atomic<long> emitted {0};
    std::atomic<long> received {0};
    long maxQueued = 0;
    unsigned touched = 0;
};

// A tile's stand-in: reads the picture the way an upload would start, keeps the latest one.
class Receiver : public QObject
{
public:
    explicit Receiver(Backlog* backlog) : m_backlog(backlog) {}
    void onFrame(const KcFrameRef& frame)
    {
        const long received = ++m_backlog->received;
        m_backlog->maxQueued = std::max(m_backlog->maxQueued, m_backlog->emitted.load() - received);
        if (!frame.isNull())
            m_backlog->touched += frame.data()[frame.byteCount() / 2];
        m_latest = frame;
    }

private:
    Backlog* m_backlog;
    KcFrameRef m_latest;
};

// The classroom with five remote users, made once.
struct Classroom
{
    QTemporaryDir runtime;
    SilentSink sink;
    IKcClassRoomManager* manager = nullptr;
    std::unique_ptr<kcrtc::RtcTestControl> control;
    Backlog backlog;
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::vector<KcUser*> users;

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
            control->addRemoteUser(kFirstUid + unsigned(i), kWidth, kHeight, kFps);
        }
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

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time of one plain copy of a picture's bytes.
double memcpySeconds()
{
    std::vector<unsigned char> from(kFrameBytes, 7), to(kFrameBytes);
    const int copies = 200;
    const double start = processCpuSeconds();
    for (int i = 0; i < copies; ++i) {
        from[size_t(i)] = static_cast<unsigned char>(i);
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return (processCpuSeconds() - start) / copies;
}

// The same copies over a working set as large as the pipeline's (a picture per user, two buffers
// per user in turn), so that caches help the baseline no more than they help the pipeline.
double coldMemcpySeconds()
{
    std::vector<std::vector<unsigned char>> from(kUsers, std::vector<unsigned char>(kFrameBytes, 7));
    std::vector<std::vector<unsigned char>> to(2 * kUsers, std::vector<unsigned char>(kFrameBytes, 0));
    const int copies = 200;
    const double start = processCpuSeconds();
    for (int i = 0; i < copies; ++i) {
        std::memcpy(to[size_t(i) % to.size()].data(), from[size_t(i) % from.size()].data(), kFrameBytes);
        benchmark::DoNotOptimize(to[size_t(i) % to.size()].data());
        benchmark::ClobberMemory();
    }
    return (processCpuSeconds() - start) / copies;
}

void BM_FiveUsersFullHdToGuiReceivers(benchmark::State& state)
{
    if (!s_classroom) {
        s_classroom = new Classroom();
        runEventLoop(1500); // pictures flowing, every buffer touched once
    }
    Classroom& room = *s_classroom;
    const double copy = memcpySeconds();
    const double coldCopy = coldMemcpySeconds();
    long framesTotal = 0;
    double cpuTotal = 0;
    room.backlog.maxQueued = 0;
    const quint64 droppedBefore = room.dropped();
    for (auto _ : state) {
        const long before = room.backlog.received.load();
        const double cpuStart = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoop(kWindowMs);
        cpuTotal += processCpuSeconds() - cpuStart;
        framesTotal += room.backlog.received.load() - before;
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    const double perFrame = framesTotal > 0 ? cpuTotal / double(framesTotal) : 0;
    state.counters["frames_per_s"] =
        benchmark::Counter(double(framesTotal), benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_frame"] = perFrame * 1e6;
    state.counters["memcpy_us_per_frame"] = copy * 1e6;
    state.counters["ratio"] = copy > 0 ? perFrame / copy : 0;
    state.counters["memcpy_cold_us_per_frame"] = coldCopy * 1e6;
    state.counters["ratio_cold"] = coldCopy > 0 ? perFrame / coldCopy : 0;
    state.counters["max_queued"] = double(room.backlog.maxQueued);
    state.counters["dropped"] = double(room.dropped() - droppedBefore);
    state.SetBytesProcessed(int64_t(framesTotal) * int64_t(kFrameBytes));
    // Each user holds at most its pool's buffers; more queued pictures would mean a growing backlog.
    if (room.backlog.maxQueued > long(kUsers * KcFramePool::kSlots))
        state.SkipWithError("the receivers' backlog grew beyond the users' buffers");
    if (framesTotal == 0)
        state.SkipWithError("no picture reached the receivers");
}
BENCHMARK(BM_FiveUsersFullHdToGuiReceivers)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline alone: one copy of a full HD picture.
void BM_MemcpyFullHdPicture(benchmark::State& state)
{
    std::vector<unsigned char> from(kFrameBytes, 7), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_MemcpyFullHdPicture)->Unit(benchmark::kMicrosecond);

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
