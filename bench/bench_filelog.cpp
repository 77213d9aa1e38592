// Messages per second through the file log's handler from 4 threads, against 4 threads appending
// the same lines to one open file under a mutex (the least any file log must do).
//
//   bench_filelog [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include "filelog.h"
#include "kcappfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

constexpr int kThreads = 4;
const char kText[] = "KcEventHandler: dispatch ID_USER_HANDUP from the course group";

QTemporaryDir* s_dir = nullptr;

const QMessageLogContext& context()
{
    static const QMessageLogContext ctx("app/kceventhandler.cpp", 120, "void dispatch()", "default");
    return ctx;
}

void BM_FileMessageHandler(benchmark::State& state)
{
    const QString text = QString::fromLatin1(kText);
    for (auto _ : state)
        fileMessageHandler(QtDebugMsg, context(), text);
    state.SetItemsProcessed(state.iterations());
}

// The baseline: one open file, one mutex, the same formatted line.
std::mutex s_baselineMutex;
QFile* s_baselineFile = nullptr;

void BM_MutexAppend(benchmark::State& state)
{
    if (state.thread_index() == 0) {
        s_baselineFile = new QFile(s_dir->path() + "/baseline.txt");
        s_baselineFile->open(QIODevice::WriteOnly | QIODevice::Append);
    }
    const QString text = QString::fromLatin1(kText);
    for (auto _ : state) {
        const QDateTime now = QDateTime::currentDateTime();
        const QByteArray line =
            (KcFileLog::formatLine(now, QtDebugMsg, context(), text) + QStringLiteral("\r\n")).toUtf8();
        std::lock_guard<std::mutex> lock(s_baselineMutex);
        s_baselineFile->write(line);
        s_baselineFile->flush();
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // The other threads are done once the benchmark loop has ended for all.
        std::lock_guard<std::mutex> lock(s_baselineMutex);
        delete s_baselineFile;
        s_baselineFile = nullptr;
    }
}

BENCHMARK(BM_MutexAppend)->Threads(kThreads)->UseRealTime();
BENCHMARK(BM_FileMessageHandler)->Threads(kThreads)->UseRealTime();

// Prints as usual and keeps each benchmark's rate for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    s_dir = &dir;
    QFile ini(dir.path() + "/version.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Log]\nNeedLog=1\nLevel=Debug\nPath=" + QDir(dir.path()).filePath("log").toUtf8() + "\n");
    ini.close();
    KcAppFolder::setPath(dir.path());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto handler = reporter.rates.find("BM_FileMessageHandler");
    const auto baseline = reporter.rates.find("BM_MutexAppend");
    if (handler != reporter.rates.end() && baseline != reporter.rates.end() && baseline->second > 0) {
        std::printf("fileMessageHandler / mutex append (messages per second): %.3f\n",
                    handler->second / baseline->second);
    }
    KcAppFolder::setPath(QString());
    return 0;
}
