// The RTSP frame pool's work per picture, each against the floor of the library calls it cannot
// do without, measured on its own in the same run:
//  - BM_SwsScale: swscale's 1920x1080 -> 640x360 I420 with a cached context, the floor of
//  - BM_PoolPushPopScaled: one decoded 1920x1080 picture (rows wider than the picture) pushed into
//    the pool and popped at 640x360; goal at most 1.25 times the floor.
//  - BM_Memcpy: one memcpy of a tight 1920x1080 I420 picture, the floor of
//  - BM_PoolPopSameSize: a pop at the picture's own size (its push is left out of the time).
// Each reports "s_per_frame"; the closing lines print the ratios.
//
//   bench_sources_pool [--benchmark_min_time=0.01]   (the CI smoke run uses the short time)
#include <kcvideopackagequeue.h>
#include <videodata.h>

#include <kcratioreporter.h>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

namespace {

constexpr int kHdWidth = 1920;
constexpr int kHdHeight = 1080;
constexpr int kSmallWidth = 640;
constexpr int kSmallHeight = 360;
constexpr int kRowPadding = 64; // decoders align their rows

// A decoded-looking 1920x1080 yuv420p picture with padded rows and some content.
struct DecodedPicture
{
    DecodedPicture()
    {
        frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = kHdWidth;
        frame->height = kHdHeight;
        av_frame_get_buffer(frame, kRowPadding);
        for (int p = 0; p < 3; ++p) {
            const int rows = p == 0 ? kHdHeight : kHdHeight / 2;
            for (int r = 0; r < rows; ++r)
                std::memset(frame->data[p] + r * frame->linesize[p], (r * 7 + p * 50) & 0xFF, size_t(frame->linesize[p]));
        }
    }
    ~DecodedPicture() { av_frame_free(&frame); }
    AVFrame* frame = nullptr;
};

void perFrame(benchmark::State& state)
{
    state.counters["s_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SwsScale(benchmark::State& state)
{
    DecodedPicture in;
    std::vector<uint8_t> out(size_t(kcengine::VideoData::i420Size(kSmallWidth, kSmallHeight)));
    uint8_t* planes[4] = {};
    int lines[4] = {};
    av_image_fill_arrays(planes, lines, out.data(), AV_PIX_FMT_YUV420P, kSmallWidth, kSmallHeight, 1);
    SwsContext* context = nullptr;
    for (auto _ : state) {
        context = sws_getCachedContext(context, kHdWidth, kHdHeight, AV_PIX_FMT_YUV420P, kSmallWidth, kSmallHeight,
                                       AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        sws_scale(context, in.frame->data, in.frame->linesize, 0, kHdHeight, planes, lines);
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
    perFrame(state);
}

void BM_PoolPushPopScaled(benchmark::State& state)
{
    DecodedPicture in;
    kcengine::KcVideoPackageQueue pool;
    pool.init(4);
    std::vector<uchar> out(size_t(kcengine::VideoData::i420Size(kSmallWidth, kSmallHeight)));
    for (auto _ : state) {
        pool.pushFrame(in.frame, AV_PIX_FMT_YUV420P, kHdWidth, kHdHeight);
        int w = kSmallWidth, h = kSmallHeight, size = int(out.size());
        if (!pool.popFrame(w, h, out.data(), size) || size != int(out.size()))
            state.SkipWithError("no picture popped");
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uchar> from(size_t(kcengine::VideoData::i420Size(kHdWidth, kHdHeight)), 0x40);
    std::vector<uchar> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

void BM_PoolPopSameSize(benchmark::State& state)
{
    DecodedPicture in;
    kcengine::KcVideoPackageQueue pool;
    pool.init(4);
    std::vector<uchar> out(size_t(kcengine::VideoData::i420Size(kHdWidth, kHdHeight)));
    for (auto _ : state) {
        state.PauseTiming();
        pool.pushFrame(in.frame, AV_PIX_FMT_YUV420P, kHdWidth, kHdHeight);
        state.ResumeTiming();
        int w = kHdWidth, h = kHdHeight, size = int(out.size());
        if (!pool.popFrame(w, h, out.data(), size) || size != int(out.size()))
            state.SkipWithError("no picture popped");
        benchmark::ClobberMemory();
    }
    perFrame(state);
}

} // namespace

// Floors first, each on its own.
BENCHMARK(BM_SwsScale)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolPushPopScaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolPopSameSize)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string counter = "s_per_frame";
    reporter.printRatio("pool push 1920x1080 + pop 640x360 / sws_scale alone (goal <= 1.25)", "BM_PoolPushPopScaled",
                        "BM_SwsScale", counter);
    reporter.printRatio("pool pop 1920x1080 at its own size / memcpy", "BM_PoolPopSameSize", "BM_Memcpy", counter);
    return 0;
}
