// How far one broker and one back end carry the project's own pieces: course groups of one speaker
// and four listeners, each classroom a real KcIM client and KcWebDataCommunite relay, many of them
// hosted per worker process on a shared event loop, against the authenticated mosquitto of the
// shipped configuration and the real classroom-services. Each classroom sends classroom events
// at a set rate and each speaker draws strokes at a set rate; every step reports delivery latency
// p50/p99 per event and per stroke batch (stored, announced and fetched by each listener),
// delivered/expected, broker and back-end CPU, and the workers' memory. The knee is the first step
// where p99 passes 50 ms or anything is lost.
//
// The harness is shown not to be the limit: each step runs again with its classrooms spread over
// twice the worker processes; when that changes little, and the workers' event loops keep their
// tick, the latency is the broker's and the back end's.
//
// A worker hosts at most 100 classrooms: libmosquitto's network loop waits with select(), so a
// client whose socket gets a descriptor number past 1023 never connects; each classroom holds
// about nine descriptors. Steps use as many workers as that needs.
//
//   bench_scale [--steps=50,100,200,400] [--processes=4] [--classrooms-per-process=100]
//               [--load-seconds=20] [--drain-seconds=5]
//               [--events-per-second=1] [--strokes-per-second=20] [--no-spread] [--smoke]
//               [Google Benchmark flags]
//   --smoke: the CI run, about 20 seconds: one step of 4 groups, 4 seconds of load.
#include "kcscaleconstants.h"
#include "kcscaleresult.h"
#include "kcscalestep.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace KcScaleConstants;

namespace {

struct Plan
{
    QList<int> steps{50, 100, 200, 400};
    int processes = 4;
    int classroomsPerProcess = MaxClassroomsPerProcess;
    bool spread = true;
    KcScaleStep::Options options;
};

// Keeps our own flags out of Google Benchmark's way; false on an unusable value.
bool parseOwnFlags(int* argc, char** argv, Plan* plan)
{
    plan->options.eventsPerSecond = DefaultEventsPerSecond;
    plan->options.strokesPerSecond = DefaultStrokesPerSecond;
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < *argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = arg.section(QLatin1Char('='), 1);
        bool valueOk = true;
        if (arg == QLatin1String("--smoke")) {
            plan->steps = {4};
            plan->processes = 2;
            plan->options.loadMs = 4000;
            plan->options.drainMs = 2000;
        } else if (arg.startsWith(QLatin1String("--steps="))) {
            plan->steps.clear();
            for (const QString& step : value.split(QLatin1Char(','))) {
                const int groups = step.toInt(&valueOk);
                if (!valueOk || groups <= 0)
                    break;
                plan->steps.append(groups);
            }
        } else if (arg.startsWith(QLatin1String("--processes="))) {
            plan->processes = value.toInt(&valueOk);
            valueOk = valueOk && plan->processes > 0;
        } else if (arg.startsWith(QLatin1String("--classrooms-per-process="))) {
            plan->classroomsPerProcess = value.toInt(&valueOk);
            valueOk = valueOk && plan->classroomsPerProcess > 0 && plan->classroomsPerProcess <= MaxClassroomsPerProcess;
        } else if (arg.startsWith(QLatin1String("--load-seconds="))) {
            plan->options.loadMs = int(value.toDouble(&valueOk) * 1000);
            valueOk = valueOk && plan->options.loadMs > 0;
        } else if (arg.startsWith(QLatin1String("--drain-seconds="))) {
            plan->options.drainMs = int(value.toDouble(&valueOk) * 1000);
            valueOk = valueOk && plan->options.drainMs >= 0;
        } else if (arg.startsWith(QLatin1String("--events-per-second="))) {
            plan->options.eventsPerSecond = value.toDouble(&valueOk);
            valueOk = valueOk && plan->options.eventsPerSecond > 0;
        } else if (arg.startsWith(QLatin1String("--strokes-per-second="))) {
            plan->options.strokesPerSecond = value.toDouble(&valueOk);
            valueOk = valueOk && plan->options.strokesPerSecond > 0;
        } else if (arg == QLatin1String("--no-spread")) {
            plan->spread = false;
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        if (!valueOk) {
            std::fprintf(stderr, "bench_scale: unusable option %s\n", argv[i]);
            ok = false;
        }
    }
    *argc = kept;
    return ok && !plan->steps.isEmpty();
}

// Thousands of connections and threads: the open-file limit goes to its hard bound (the workers
// and the broker inherit it).
void raiseFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::map<std::pair<int, int>, KcScaleResult> s_results;

// The worker processes of a step: at least the asked number, and enough that none hosts more
// classrooms than it can.
int baseProcesses(const Plan& plan, int groups)
{
    const int classrooms = groups * ClassroomsPerGroup;
    return qMax(plan.processes, (classrooms + plan.classroomsPerProcess - 1) / plan.classroomsPerProcess);
}

void runStep(benchmark::State& state, KcScaleStep::Options options)
{
    for (auto _ : state) {
        KcScaleStep step(options);
        const KcScaleResult result = step.run();
        s_results[{options.groups, options.processes}] = result;
        if (!result.ok) {
            state.SkipWithError(result.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(result.loadSeconds);
        state.counters["event_p50_ms"] = result.eventP50Ms;
        state.counters["event_p99_ms"] = result.eventP99Ms;
        state.counters["batch_p50_ms"] = result.batchP50Ms;
        state.counters["batch_p99_ms"] = result.batchP99Ms;
        state.counters["events_delivered"] = double(result.eventsDelivered);
        state.counters["events_expected"] = double(result.eventsExpected);
        state.counters["batches_delivered"] = double(result.batchesDelivered);
        state.counters["batches_expected"] = double(result.batchesExpected);
        state.counters["lost"] = double(result.lost());
        state.counters["broker_cpu_pct"] = result.brokerCpuPercent;
        state.counters["services_cpu_pct"] = result.servicesCpuPercent;
        state.counters["worker_peak_MiB"] = result.workerPeakMiB;
        state.counters["loop_lag_p99_ms"] = result.loopLagP99Ms;
    }
}

void printSummary(const Plan& plan)
{
    std::printf("\n%7s %5s %9s %9s %19s %9s %9s %19s %6s %7s %7s %8s %8s %8s\n", "groups", "procs", "ev p50", "ev p99",
                "events dlv/exp", "bat p50", "bat p99", "batches dlv/exp", "lost", "dup", "broker", "backend", "wrk MiB",
                "lag p99");
    for (const auto& entry : s_results) {
        const KcScaleResult& r = entry.second;
        if (!r.ok) {
            std::printf("%7d %5d  failed: %s\n", r.groups, r.processes, r.error.toUtf8().constData());
            continue;
        }
        std::printf("%7d %5d %7.1fms %7.1fms %9lld/%-9lld %7.1fms %7.1fms %9lld/%-9lld %6lld %7lld %6.0f%% %7.0f%% %8.0f %6.1fms\n",
                    r.groups, r.processes, r.eventP50Ms, r.eventP99Ms, qlonglong(r.eventsDelivered),
                    qlonglong(r.eventsExpected), r.batchP50Ms, r.batchP99Ms, qlonglong(r.batchesDelivered),
                    qlonglong(r.batchesExpected), qlonglong(r.lost()), qlonglong(r.duplicates), r.brokerCpuPercent,
                    r.servicesCpuPercent, r.workerPeakMiB, r.loopLagP99Ms);
    }

    if (plan.spread) {
        std::printf("\nharness headroom (the step's processes / twice as many; alike: the harness is not the limit):\n");
        for (int groups : plan.steps) {
            const auto base = s_results.find({groups, baseProcesses(plan, groups)});
            const auto spread = s_results.find({groups, baseProcesses(plan, groups) * 2});
            if (base == s_results.end() || spread == s_results.end() || !base->second.ok || !spread->second.ok)
                continue;
            const KcScaleResult& b = base->second;
            const KcScaleResult& w = spread->second;
            std::printf("  %d groups: event p99 %.1f / %.1f ms, batch p99 %.1f / %.1f ms, worker loop lag p99 %.1f / %.1f ms\n",
                        groups, b.eventP99Ms, w.eventP99Ms, b.batchP99Ms, w.batchP99Ms, b.loopLagP99Ms, w.loopLagP99Ms);
        }
    }

    // The knee of each path and of the whole: the first step where it fails, passes the p99 bound
    // or loses anything.
    const auto printKnee = [&plan](const char* path, const std::function<QString(const KcScaleResult&)>& beyond) {
        int last = 0;
        for (int groups : plan.steps) {
            const auto found = s_results.find({groups, baseProcesses(plan, groups)});
            if (found == s_results.end())
                continue;
            const QString why = found->second.ok ? beyond(found->second) : QStringLiteral("the step failed");
            if (!why.isEmpty()) {
                std::printf("knee (%s): between %d and %d groups (%s at %d groups)\n", path, last, groups,
                            why.toUtf8().constData(), groups);
                return;
            }
            last = groups;
        }
        std::printf("knee (%s): not reached up to %d groups (p99 at most %.0f ms, nothing lost)\n", path, last, KneeP99Ms);
    };
    const auto judge = [](double p99, qint64 lost) {
        if (lost > 0)
            return QStringLiteral("%1 lost").arg(lost);
        return p99 > KneeP99Ms ? QStringLiteral("p99 %1 ms").arg(p99, 0, 'f', 1) : QString();
    };
    std::printf("\n");
    printKnee("classroom events, the broker", [&judge](const KcScaleResult& r) {
        return judge(r.eventP99Ms, qMax<qint64>(0, r.eventsExpected - r.eventsDelivered));
    });
    printKnee("stroke batches, the back end and the broker", [&judge](const KcScaleResult& r) {
        return judge(r.batchP99Ms, qMax<qint64>(0, r.batchesExpected - r.batchesDelivered) + r.strokesLost);
    });
    printKnee("all", [&judge](const KcScaleResult& r) { return judge(r.worstP99Ms(), r.lost()); });
}

} // namespace

int main(int argc, char* argv[])
{
    Plan plan;
    if (!parseOwnFlags(&argc, argv, &plan))
        return 2;
    raiseFileLimit();
    QCoreApplication app(argc, argv);

    for (int groups : plan.steps) {
        const int base = baseProcesses(plan, groups);
        QList<int> processCounts{base};
        if (plan.spread)
            processCounts.append(base * 2);
        for (int processes : processCounts) {
            KcScaleStep::Options options = plan.options;
            options.groups = groups;
            options.processes = processes;
            const std::string name = "scale/groups:" + std::to_string(groups) + "/processes:" + std::to_string(processes);
            benchmark::RegisterBenchmark(name.c_str(), runStep, options)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(plan);
    // A step that could not run is the harness's failure (the smoke run's verdict); a knee is not.
    for (const auto& entry : s_results) {
        if (!entry.second.ok)
            return 1;
    }
    return 0;
}
