// The booth source's work per local frame, each against the floor of what it cannot do without,
// measured on its own in the same run:
//  - BM_BoothConvert: the booth's convert of a 1920x1080 MJPG test-card sample into a 640x360
//    frame, the floor of
//  - BM_DeliverFrameConverting: the source's deliverFrame taking that sample from the booth's
//    queue and converting it into the frame (sample lengths alternate so that each one is
//    converted; putting the sample into the queue is left out of the time); goal at most 1.1.
//  - BM_Memcpy: one memcpy of a 640x360 I420 picture, the floor of
//  - BM_DeliverFrameRepeating: deliverFrame with nothing new captured, repeating the last picture.
// Each reports "s_per_frame"; the closing lines print the ratios.
//
//   bench_sources_booth [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include "../../booth/kcvideopackagequeue.h"

#include <ikcbooth.h>
#include <kcvideoframe.h>
#include <kcsourcevisualizer.h>
#include <kcsyntheticcameras.h>
#include <kctestcard.h>
#include <recordingclassroommanager.h>
#include <videoframe.h>

#include <kcratioreporter.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kHdWidth = 1920;
constexpr int kHdHeight = 1080;
constexpr int kSmallWidth = 640;
constexpr int kSmallHeight = 360;
const char kCamera[] = "bench-booth";

// The test card sample, padded after its end by a tenth of its length when longer: either one
// following the other is converted (a growth, or a shrink of more than 2 %).
QByteArray sample(bool longer)
{
    QByteArray jpeg = KcCapture::KcTestCard::mjpg(kHdWidth, kHdHeight, 1);
    return longer ? jpeg.append(QByteArray(jpeg.size() / 10, '\0')) : jpeg;
}

// A 640x360 I420 frame as the SDK hands it over.
struct Frame
{
    Frame()
        : bytes(size_t(kSmallWidth) * kSmallHeight * 3 / 2)
    {
        frame.width = kSmallWidth;
        frame.height = kSmallHeight;
        frame.yStride = kSmallWidth;
        frame.uStride = frame.vStride = kSmallWidth / 2;
        frame.yBuffer = bytes.data();
        frame.uBuffer = frame.yBuffer + kSmallWidth * kSmallHeight;
        frame.vBuffer = frame.uBuffer + kSmallWidth * kSmallHeight / 4;
    }
    std::vector<unsigned char> bytes;
    VideoFrame frame;
};

void perFrame(benchmark::State& state)
{
    state.counters["s_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BoothConvert(benchmark::State& state)
{
    const QByteArray jpeg = sample(false);
    Frame out;
    KcVideoFrame target; // the same planes, as the booth takes them
    target.width = out.frame.width;
    target.height = out.frame.height;
    target.yStride = out.frame.yStride;
    target.uStride = out.frame.uStride;
    target.vStride = out.frame.vStride;
    target.yBuffer = out.frame.yBuffer;
    target.uBuffer = out.frame.uBuffer;
    target.vBuffer = out.frame.vBuffer;
    for (auto _ : state) {
        if (IKcBooth::instance()->convert(jpeg.constData(), jpeg.size(), target) != 0)
            state.SkipWithError("convert failed");
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_DeliverFrameConverting(benchmark::State& state)
{
    const QByteArray samples[2] = {sample(false), sample(true)};
    RecordingClassRoomManager classroom;
    KcSourceVisualizer source;
    source.setClassRoomManager(&classroom);
    Frame out;
    auto* queue = kcbooth::KcVideoPackageQueue::instance();
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray& s = samples[next];
        next ^= 1;
        queue->pushFrame(s.constData(), s.size());
        state.ResumeTiming();
        source.deliverFrame(&out.frame);
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_Memcpy(benchmark::State& state)
{
    Frame in;
    Frame out;
    for (auto _ : state) {
        std::memcpy(out.bytes.data(), in.bytes.data(), in.bytes.size());
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_DeliverFrameRepeating(benchmark::State& state)
{
    const QByteArray jpeg = sample(false);
    RecordingClassRoomManager classroom;
    KcSourceVisualizer source;
    source.setClassRoomManager(&classroom);
    Frame out;
    // One conversion makes the picture that is repeated from then on.
    kcbooth::KcVideoPackageQueue::instance()->pushFrame(jpeg.constData(), jpeg.size());
    source.deliverFrame(&out.frame);
    for (auto _ : state) {
        source.deliverFrame(&out.frame);
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

} // namespace

// Floors first, each on its own.
BENCHMARK(BM_BoothConvert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeliverFrameConverting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeliverFrameRepeating)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A camera that is opened but sends nothing: the benchmarks feed the booth's queue themselves.
    KcCapture::KcSyntheticCameras::add({kCamera, QStringLiteral("Bench booth"),
                                        {{KcCapture::FourCC_MJPG, kHdWidth, kHdHeight, 30}}});
    KcCapture::KcSyntheticCameras::arm(kCamera, KcCapture::KcSyntheticFault::Stall);
    if (IKcBooth::instance()->open(kCamera) != 0) {
        fprintf(stderr, "the synthetic booth camera did not open\n");
        return 1;
    }
    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    IKcBooth::instance()->close();
    const std::string counter = "s_per_frame";
    reporter.printRatio("booth deliverFrame converting / convert alone (goal <= 1.1)", "BM_DeliverFrameConverting",
                        "BM_BoothConvert", counter);
    reporter.printRatio("booth deliverFrame repeating / memcpy of the picture", "BM_DeliverFrameRepeating",
                        "BM_Memcpy", counter);
    return 0;
}
