// Stroke synchronisation: how soon the batching thread hands the first command of a quiet spell
// over (baseline: a bare wait-condition wake-up), how it paces batches at 100 and 1000 points per
// second, and what replaying a received point set on a real canvas costs against a floor that
// only converts each command and appends its point to a plain stroke item.
#include "ikccanvas.h"
#include "ikceventcenter.h"
#include "ikcframepluginscontroller.h"
#include "ikcplugin.h"
#include "ikcpluginfoundation.h"
#include "kceventcenterwrapper.h"
#include "kcframefactory.h"
#include "kcnetstrokecontroller.h"
#include "kcratioreporter.h"
#include "kcstrokeitem.h"

#include <QApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The benchmark names below carry this count.
constexpr int LatencySamples = 40;
// Long enough after a hand-over for one idle cycle, so the next post starts a quiet spell.
constexpr auto QuietSpell = std::chrono::milliseconds(110);

// Converts in floating point, so parts of a microsecond survive: 1500 ns gives 1.5.
double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Sorts its own copy and reads both values by index, so samples must not be empty. With 40 samples
// the median is index 20, the upper of the two middle values, and 40 * 99 / 100 = 39 makes the
// 99th percentile the largest sample.
void setPercentiles(benchmark::State& state, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// Notes when each batch arrives and how many commands it holds.
class TimingTarget : public IKcEventCenter
{
public:
    QObject* getObject() override { return nullptr; }
    void postStrokeCommand(const QJsonObject& batch) override
    {
        // Taken before the lock, so time spent waiting for the mutex is not counted as latency.
        const Clock::time_point now = Clock::now();
        QMutexLocker lock(&mutex);
        arrivals.push_back(now);
        // Pushed under the same lock as the arrival, so arrivals[k] and sizes[k] describe the same
        // batch. A batch without "cmdarr" counts as 0 commands.
        sizes.push_back(batch.value("cmdarr").toArray().size());
        arrived.wakeAll();
    }
    // The rest of the interface does nothing here; only stroke batches are observed.
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override {}
    void requestWholeHistory() override {}
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override {}
    void setNetCanvasOpen(bool) override {}

    // Guards arrivals and sizes, which are filled by the delivering thread and read by the
    // benchmark's.
    QMutex mutex;
    QWaitCondition arrived;
    std::vector<Clock::time_point> arrivals;
    std::vector<int> sizes;
};

// Posts one command after each quiet spell and waits until the target has noted a new batch. The
// sample runs from just before the post to the arrival stamp, so the time the benchmark's own
// thread takes to wake afterwards is left out.
void BM_FirstCommandLatency(benchmark::State& state)
{
    // Declared before the wrapper, so it is destroyed after the wrapper that holds its address.
    TimingTarget target;
    KcEventCenterWrapper wrapper;
    wrapper.setTarget(&target);
    wrapper.postStrokeCommand(QJsonObject{{"m_type", "M"}}); // the thread is running before timing
    std::this_thread::sleep_for(QuietSpell);
    std::vector<double> samples;
    for (auto _ : state) {
        std::this_thread::sleep_for(QuietSpell);
        QMutexLocker lock(&target.mutex);
        // Counted before the post, so any growth in arrivals marks the hand-over. The lock is then
        // released, because the target needs it to record the batch.
        const size_t before = target.arrivals.size();
        lock.unlock();
        // The modules hand in a command they have built: the timing starts at the post.
        const QJsonObject command{{"m_type", "M"}};
        const Clock::time_point posted = Clock::now();
        wrapper.postStrokeCommand(command);
        lock.relock();
        // The count is checked under the mutex before each wait: a batch that arrived between the
        // post and the relock is seen at once, and a spurious wake-up only leads to another check.
        while (target.arrivals.size() == before)
            target.arrived.wait(&target.mutex);
        const double us = micros(target.arrivals.back() - posted);
        samples.push_back(us);
        // Manual time is given in seconds, hence the division: 250 us becomes 0.00025.
        state.SetIterationTime(us / 1e6);
    }
    setPercentiles(state, samples);
}

// Measures the same path with nothing but a mutex and two conditions: one thread sets pending and
// signals, the other stamps its wake-up and signals back. The quiet spell is the same as in
// BM_FirstCommandLatency, so both start from an idle waiting thread.
void BM_BareWakeUp(benchmark::State& state)
{
    QMutex mutex;
    QWaitCondition posted;
    QWaitCondition woken;
    bool pending = false;
    bool stop = false;
    Clock::time_point wokeAt;
    std::thread waiter([&] {
        QMutexLocker lock(&mutex);
        while (!stop) {
            // The wait also ends after 50 ms without a signal, so the thread goes through idle
            // cycles during a quiet spell. The pending flag, not the return from the wait, tells a
            // real post from a timeout.
            posted.wait(&mutex, 50);
            if (pending) {
                pending = false;
                wokeAt = Clock::now();
                woken.wakeAll();
            }
        }
    });
    std::vector<double> samples;
    for (auto _ : state) {
        std::this_thread::sleep_for(QuietSpell);
        QMutexLocker lock(&mutex);
        const Clock::time_point postedAt = Clock::now();
        // Set while the mutex is held, so the waiter sees it whether it returns by the signal or
        // by its timeout. The waiter can go on only once the wait below releases the mutex.
        pending = true;
        posted.wakeOne();
        while (pending)
            woken.wait(&mutex);
        // wokeAt is written before pending is cleared, both under the mutex, so it belongs to this
        // post.
        const double us = micros(wokeAt - postedAt);
        samples.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    {
        QMutexLocker lock(&mutex);
        stop = true;
        posted.wakeAll();
    }
    // The thread uses the locals above by reference and must have ended before they go.
    waiter.join();
    setPercentiles(state, samples);
}

// One second of drawing at range(0) points per second.
void BM_BatchPacing(benchmark::State& state)
{
    const int perSecond = static_cast<int>(state.range(0));
    // 100 points per second give a step of 10000 us, 1000 points give 1000 us.
    const auto step = std::chrono::microseconds(1000000 / perSecond);
    double largest = 0;
    double meanInterval = 0;
    double perBatch = 0;
    for (auto _ : state) {
        TimingTarget target;
        KcEventCenterWrapper wrapper;
        wrapper.setTarget(&target);
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < perSecond; ++i) {
            // Each post has a fixed place on the schedule counted from start, so one late wake-up
            // does not push back all the later points.
            std::this_thread::sleep_until(start + step * i);
            wrapper.postStrokeCommand(QJsonObject{{"m_type", "M"}, {"x", i}, {"y", i}});
        }
        // Leaves time for the last commands to be handed over before the wrapper is stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        wrapper.stop();
        QMutexLocker lock(&target.mutex);
        for (size_t k = 1; k < target.arrivals.size(); ++k)
            largest = std::max(largest, micros(target.arrivals[k] - target.arrivals[k - 1]) / 1000);
        // The gaps between neighbours add up to last minus first, so n arrivals are divided by n -
        // 1: 11 arrivals over 1000 ms give 100 ms. With fewer than two arrivals there is no gap to
        // average.
        if (target.arrivals.size() > 1)
            meanInterval = micros(target.arrivals.back() - target.arrivals.front()) / 1000 / (target.arrivals.size() - 1);
        // Divides the commands posted by the batches received: 1000 posts in 20 batches give 50.
        // The lower bound of 1 avoids a division by zero when no batch came.
        perBatch = double(perSecond) / std::max<size_t>(1, target.sizes.size());
    }
    state.counters["largest_interval_ms"] = largest;
    state.counters["mean_interval_ms"] = meanInterval;
    state.counters["commands_per_batch"] = perBatch;
}

constexpr int Strokes = 100;
constexpr int PointsPerStroke = 100;
constexpr int BatchSize = 50;

// 100 strokes of 100 points as received batches of 50 commands, scaled by 1.
QVector<QJsonObject> receivedSet()
{
    QVector<QJsonObject> batches;
    QJsonArray commands;
    for (int s = 0; s < Strokes; ++s) {
        for (int i = 0; i < PointsPerStroke; ++i) {
            const char* type = i == 0 ? "D" : i + 1 == PointsPerStroke ? "U" : "M";
            QJsonObject command{{"m_type", type}, {"uid", 7}, {"oid", s + 1},
                                {"x", 20 + i * 3.0}, {"y", 300 + 200 * std::sin(i * 0.05 + s)}};
            if (i == 0)
                command["Color"] = "3366cc";
            commands.append(command);
            // Only full batches are stored. The 10000 commands fill exactly 200 batches, each
            // stroke spanning two; with counts that do not divide evenly, the last commands would
            // be left out of the set.
            if (commands.size() == BatchSize) {
                batches.append(QJsonObject{{"cmdarr", commands}, {"widthScale", 1.0}, {"heightScale", 1.0}});
                commands = QJsonArray();
            }
        }
    }
    return batches;
}

// Feeds the whole received set to a net stroke controller working on a canvas from the loaded
// plugins. Building the set and loading the plugins come before the loop and are not timed.
void BM_Replay(benchmark::State& state)
{
    QObject owner;
    IKcFramePluginsController* plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(&owner);
    plugins->loadPlugins({"./Foundation.dll", "./Strokes.dll"});
    IKcCanvas* canvas = qobject_cast<IKcPluginFoundation*>(plugins->getPlugin("FoundationPlugin")->getPluginObject())
                            ->getCanvas();
    canvas->initCanvasState(1, 1);
    KcNetStrokeController controller;
    controller.initController(5, plugins, canvas, nullptr);
    const QVector<QJsonObject> batches = receivedSet();
    for (auto _ : state) {
        state.PauseTiming();
        // The canvas state is set up again before each replay, outside the timing, so its cost
        // does not enter the time per point.
        canvas->initCanvasState(1, 1);
        state.ResumeTiming();
        controller.recvStrokeData(batches, false);
    }
    state.SetItemsProcessed(state.iterations() * Strokes * PointsPerStroke);
    // Points per iteration, turned into a rate and inverted, give seconds per point: an iteration
    // of 20 ms over 10000 points reports 2 us.
    state.counters["time_per_point"] = benchmark::Counter(Strokes * PointsPerStroke, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: each command to its parameter map, its point appended to a plain stroke item.
void BM_ReplayFloor(benchmark::State& state)
{
    const QVector<QJsonObject> batches = receivedSet();
    for (auto _ : state) {
        std::vector<std::unique_ptr<KcStrokeItem>> items;
        for (const QJsonObject& batch : batches) {
            for (const QJsonValue& value : batch.value("cmdarr").toArray()) {
                const QJsonObject command = value.toObject();
                const QVariantMap params = command.toVariantMap();
                // The map is not used further; this keeps the compiler from dropping the
                // conversion that is part of the floor.
                benchmark::DoNotOptimize(params);
                if (command.value("m_type").toString() == QLatin1String("D"))
                    items.push_back(std::make_unique<KcStrokeItem>());
                // Relies on the order of receivedSet: each stroke opens with "D" and strokes do
                // not interleave, so the last item is the current stroke and the list is never
                // empty here.
                items.back()->addPoint(QPointF(command.value("x").toDouble(), command.value("y").toDouble()));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Strokes * PointsPerStroke);
    state.counters["time_per_point"] = benchmark::Counter(Strokes * PointsPerStroke, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FirstCommandLatency)->Iterations(LatencySamples)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWakeUp)->Iterations(LatencySamples)->UseManualTime()->Unit(benchmark::kMicrosecond);
// An iteration lasts a little over a second, so the count is fixed at one and the counters
// describe that single run.
BENCHMARK(BM_BatchPacing)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Removes the benchmark flags from argv before Qt reads it; whatever is left over is reported
    // as an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Must be set before QApplication is built, which picks its platform then. A value already
    // given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Target at most 1.5: the first command after a quiet spell goes out at its wake-up.
    const std::string latency = "BM_FirstCommandLatency/iterations:40/manual_time";
    // Both strings must equal the registered names with their suffixes, since printRatio prints
    // nothing for a name it has not stored.
    const std::string wakeUp = "BM_BareWakeUp/iterations:40/manual_time";
    reporter.printRatio("first command, median post to hand-over / bare wake-up", latency, wakeUp, "median_us");
    reporter.printRatio("first command, 99th percentile / bare wake-up", latency, wakeUp, "p99_us");
    // Target at most 2: replay per point against the floor.
    reporter.printRatio("replay on a canvas / floor (time per point)", "BM_Replay", "BM_ReplayFloor", "time_per_point");
    // The ratios are only printed; the exit code does not depend on the targets.
    return 0;
}
