// The booth camera's work per captured sample, each against the floor of the library calls it
// cannot do without, measured on its own in the same run:
//  - BM_MjpgToI420: libyuv's decode of a 1920x1080 MJPG test-card sample into I420, the floor.
//  - BM_ConvertMjpg/<width>/<height>/<rotation>: the booth's convert of that sample into 640x360
//    (rotation 0 and 90: decoded at half size out of the JPEG's transform, then scaled) and into
//    1920x1080 (decoded straight into the destination); the goal at rotation 0 is at most 1.15
//    times the floor.
//  - BM_Yuy2ToI420Scale: libyuv's YUY2ToI420 of a 2592x1944 sample plus I420Scale to 640x360, the
//    floor of BM_ConvertYuy2, the booth's convert of the same sample.
//  - BM_QueuePushPop: one sample of the 1920x1080 MJPG size through the frame queue, against
//    BM_TwoMemcpy, the two plain copies of its bytes (in and out) any such queue makes.
// Each reports "s_per_frame"; the closing lines print the ratios.
//
//   bench_booth [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include <kcboothconverter.h>
#include <kccapture.h>
#include <kctestcard.h>
#include <kcvideopackagequeue.h>

#include <kcratioreporter.h>

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstring>
#include <vector>

namespace {

constexpr int kHdWidth = 1920;
constexpr int kHdHeight = 1080;
constexpr int kYuy2Width = 2592;
constexpr int kYuy2Height = 1944;
constexpr int kSmallWidth = 640;
constexpr int kSmallHeight = 360;

const QByteArray& hdJpeg()
{
    static const QByteArray sample = KcCapture::KcTestCard::mjpg(kHdWidth, kHdHeight, 1);
    return sample;
}

const QByteArray& bigYuy2()
{
    static const QByteArray sample = KcCapture::KcTestCard::yuy2(kYuy2Width, kYuy2Height, 1);
    return sample;
}

// A destination I420 picture with its planes.
struct Picture
{
    Picture(int width, int height)
        : bytes(size_t(width) * height * 3 / 2)
    {
        frame.width = width;
        frame.height = height;
        frame.yStride = width;
        frame.uStride = width / 2;
        frame.vStride = width / 2;
        frame.yBuffer = bytes.data();
        frame.uBuffer = frame.yBuffer + width * height;
        frame.vBuffer = frame.uBuffer + width * height / 4;
    }
    std::vector<unsigned char> bytes;
    KcVideoFrame frame;
};

void perFrame(benchmark::State& state)
{
    state.counters["s_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const auto* data(const QByteArray& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

void BM_MjpgToI420(benchmark::State& state)
{
    Picture to(kHdWidth, kHdHeight);
    const QByteArray& sample = hdJpeg();
    for (auto _ : state) {
        libyuv::MJPGToI420(data(sample), size_t(sample.size()), to.frame.yBuffer, to.frame.yStride,
                           to.frame.uBuffer, to.frame.uStride, to.frame.vBuffer, to.frame.vStride,
                           kHdWidth, kHdHeight, kHdWidth, kHdHeight);
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_ConvertMjpg(benchmark::State& state)
{
    KcBoothConverter converter;
    converter.setFormat(kHdWidth, kHdHeight, KcCapture::FourCC_MJPG);
    converter.setRotation(int(state.range(2)));
    Picture to(int(state.range(0)), int(state.range(1)));
    const QByteArray& sample = hdJpeg();
    for (auto _ : state) {
        converter.convert(sample.constData(), sample.size(), to.frame);
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_Yuy2ToI420Scale(benchmark::State& state)
{
    Picture decoded(kYuy2Width, kYuy2Height);
    Picture to(kSmallWidth, kSmallHeight);
    const QByteArray& sample = bigYuy2();
    const KcVideoFrame& d = decoded.frame;
    const KcVideoFrame& t = to.frame;
    for (auto _ : state) {
        libyuv::YUY2ToI420(data(sample), kYuy2Width * 2, d.yBuffer, d.yStride, d.uBuffer, d.uStride,
                           d.vBuffer, d.vStride, kYuy2Width, kYuy2Height);
        libyuv::I420Scale(d.yBuffer, d.yStride, d.uBuffer, d.uStride, d.vBuffer, d.vStride, kYuy2Width,
                          kYuy2Height, t.yBuffer, t.yStride, t.uBuffer, t.uStride, t.vBuffer, t.vStride,
                          kSmallWidth, kSmallHeight, libyuv::kFilterLinear);
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_ConvertYuy2(benchmark::State& state)
{
    KcBoothConverter converter;
    converter.setFormat(kYuy2Width, kYuy2Height, KcCapture::FourCC_YUY2);
    Picture to(kSmallWidth, kSmallHeight);
    const QByteArray& sample = bigYuy2();
    for (auto _ : state) {
        converter.convert(sample.constData(), sample.size(), to.frame);
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_TwoMemcpy(benchmark::State& state)
{
    const QByteArray& sample = hdJpeg();
    std::vector<char> queued(size_t(sample.size()));
    std::vector<char> out(size_t(sample.size()));
    for (auto _ : state) {
        std::memcpy(queued.data(), sample.constData(), queued.size());
        benchmark::ClobberMemory();
        std::memcpy(out.data(), queued.data(), out.size());
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_QueuePushPop(benchmark::State& state)
{
    kcbooth::KcVideoPackageQueue queue;
    queue.onFormatChanged(kHdWidth * kHdHeight * 3 / 2);
    const QByteArray& sample = hdJpeg();
    std::vector<char> out(size_t(sample.size()));
    for (auto _ : state) {
        queue.pushFrame(sample.constData(), sample.size());
        int length = int(out.size());
        queue.popVideoData(out.data(), &length);
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

} // namespace

// Floors first, each on its own.
BENCHMARK(BM_MjpgToI420)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMjpg)
    ->Args({kSmallWidth, kSmallHeight, 0})
    ->Args({kSmallWidth, kSmallHeight, 90})
    ->Args({kHdWidth, kHdHeight, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuy2ToI420Scale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertYuy2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueuePushPop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string counter = "s_per_frame";
    reporter.printRatio("convert MJPG 1920x1080 -> 640x360, rotation 0 / MJPGToI420 alone (goal <= 1.15)",
                        "BM_ConvertMjpg/640/360/0", "BM_MjpgToI420", counter);
    reporter.printRatio("convert MJPG 1920x1080 -> 640x360, rotation 90 / MJPGToI420 alone",
                        "BM_ConvertMjpg/640/360/90", "BM_MjpgToI420", counter);
    reporter.printRatio("convert MJPG 1920x1080 -> 1920x1080 / MJPGToI420 alone",
                        "BM_ConvertMjpg/1920/1080/0", "BM_MjpgToI420", counter);
    reporter.printRatio("convert YUY2 2592x1944 -> 640x360 / YUY2ToI420 + I420Scale alone",
                        "BM_ConvertYuy2", "BM_Yuy2ToI420Scale", counter);
    reporter.printRatio("queue push + pop / two memcpy", "BM_QueuePushPop", "BM_TwoMemcpy", counter);
    return 0;
}
