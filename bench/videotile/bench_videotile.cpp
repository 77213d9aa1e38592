// The video tile under Xvfb with Mesa's software OpenGL:
//  - BM_FullHdUploadAndDraw: one 1920x1080 picture uploaded and drawn per tile (a 960x540 wall
//    tile), textures refilled in place with glTexSubImage2D, against re-specifying them with
//    glTexImage2D at every picture as the previous design did (counters "realloc_ms" and "ratio",
//    the baseline's time over ours);
//  - BM_WallOfFourAt30Fps: a 2x2 wall of tiles, each fed 1920x1080 pictures at 30 fps by an
//    engine user from a thread of its own (as the SDK's video thread does): new pictures uploaded
//    and shown per second per tile (counter "drawn_fps_per_tile": a window composition counts only
//    when the tile uploaded a picture since the one before) against those fed ("fed_fps_per_tile");
//    "compositions_per_tile" counts every composition, new picture or not.
//
//   bench_videotile [--benchmark_min_time=0.01]   (needs an X display: run under xvfb-run)
#include <kcbasevideowidget.h>
#include <kci420renderer.h>
#include <kcopenglwidget.h>
#include <kcuser.h>
#include <kcvideofeeder.h>
#include <videoframe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTileWidth = 960;
constexpr int kTileHeight = 540;
constexpr int kFps = 30;
constexpr int kTiles = 4;
constexpr int kWindowMs = 1000;
constexpr int kSkipCode = 77;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;

// Two different pictures, so no upload sees the bytes of the one before.
std::vector<KcFrameRef> makePictures()
{
    std::vector<KcFrameRef> pictures;
    for (int n = 0; n < 2; ++n) {
        std::shared_ptr<unsigned char> pixels(new unsigned char[kFrameBytes], std::default_delete<unsigned char[]>());
        for (size_t i = 0; i < kFrameBytes; ++i)
            pixels.get()[i] = static_cast<unsigned char>((i * 7 + size_t(n) * 91) >> 3);
        pictures.emplace_back(pixels, unsigned(kWidth), unsigned(kHeight), true, false);
    }
    return pictures;
}

// A GL context current on an offscreen surface with a tile-sized framebuffer bound.
struct TileTarget
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ok = false;

    TileTarget()
    {
        if (!context.create())
            return;
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface))
            return;
        fbo.reset(new QOpenGLFramebufferObject(kTileWidth, kTileHeight));
        ok = fbo->bind();
        context.functions()->glViewport(0, 0, kTileWidth, kTileHeight);
    }
};

// The previous design's upload: every plane's texture re-specified with its pixels.
void reallocateAndFill(QOpenGLFunctions* gl, const KcI420Renderer& renderer, const KcFrameRef& picture)
{
    const unsigned char* planes[3] = {picture.yPlane(), picture.uPlane(), picture.vPlane()};
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? kWidth : kWidth / 2;
        const int h = plane == 0 ? kHeight : kHeight / 2;
        gl->glBindTexture(GL_TEXTURE_2D, renderer.textureId(KcI420Renderer::Plane(plane)));
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, planes[plane]);
    }
}

void BM_FullHdUploadAndDraw(benchmark::State& state)
{
    TileTarget target;
    if (!target.ok) {
        state.SkipWithError("no OpenGL context with a framebuffer");
        return;
    }
    QOpenGLFunctions* gl = target.context.functions();
    const std::vector<KcFrameRef> pictures = makePictures();
    KcI420Renderer renderer;
    if (!renderer.initialize(true)) {
        state.SkipWithError("the video shader program does not build");
        return;
    }
    renderer.upload(pictures[1]); // textures sized once, as a tile's first picture does
    gl->glFinish();

    long frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        renderer.upload(pictures[size_t(frames % 2)]);
        renderer.draw();
        gl->glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++frames;
    }
    // The baseline over as many pictures (at least ten), then ours again on the same footing.
    const long rounds = std::max<long>(10, frames);
    const auto timeIt = [&](bool reallocate) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < rounds; ++i) {
            const KcFrameRef& picture = pictures[size_t(i % 2)];
            if (reallocate)
                reallocateAndFill(gl, renderer, picture);
            else
                renderer.upload(picture);
            renderer.draw();
            gl->glFinish();
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
    };
    const double reallocMs = timeIt(true);
    const double subImageMs = timeIt(false);
    state.counters["subimage_ms"] = subImageMs;
    state.counters["realloc_ms"] = reallocMs;
    state.counters["ratio"] = subImageMs > 0 ? reallocMs / subImageMs : 0;
    state.SetBytesProcessed(int64_t(frames) * int64_t(kFrameBytes));
    renderer.release();
    target.context.doneCurrent();
}
BENCHMARK(BM_FullHdUploadAndDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frames of the pictures, in the engine's form.
std::vector<VideoFrame> framesOf(const std::vector<KcFrameRef>& pictures)
{
    std::vector<VideoFrame> frames;
    for (const KcFrameRef& picture : pictures)
        frames.push_back(kcI420Frame(kWidth, kHeight, const_cast<unsigned char*>(picture.yPlane()),
                                     const_cast<unsigned char*>(picture.uPlane()),
                                     const_cast<unsigned char*>(picture.vPlane())));
    return frames;
}

void BM_WallOfFourAt30Fps(benchmark::State& state)
{
    const std::vector<KcFrameRef> pictures = makePictures();
    QWidget wall;
    wall.setWindowFlags(Qt::FramelessWindowHint);
    auto* grid = new QGridLayout(&wall);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    std::vector<std::unique_ptr<KcUser>> users;
    std::vector<KcBaseVideoWidget*> tiles;
    std::vector<std::unique_ptr<KcDrawnCounter>> counters;
    for (int i = 0; i < kTiles; ++i) {
        auto* tile = new KcBaseVideoWidget(&wall);
        tile->setFixedSize(kTileWidth, kTileHeight);
        tile->initWidget();
        grid->addWidget(tile, i / 2, i % 2);
        users.emplace_back(new KcUser(QJsonObject {{"uid", QString::number(301 + i)}}, 0, true, false, nullptr));
        tile->setIKcUser(users.back().get());
        counters.emplace_back(new KcDrawnCounter(tile));
        tiles.push_back(tile);
    }
    wall.show();
    std::vector<std::unique_ptr<KcVideoFeeder>> feeders;
    for (auto& user : users)
        feeders.emplace_back(new KcVideoFeeder(user.get(), framesOf(pictures), kFps));
    kcRunEventLoopFor(500); // pictures flowing, every texture sized

    const auto drawn = [&counters] {
        long sum = 0;
        for (auto& counter : counters)
            sum += counter->drawn();
        return sum;
    };
    const auto swapped = [&counters] {
        long sum = 0;
        for (auto& counter : counters)
            sum += counter->compositions();
        return sum;
    };
    long drawnTotal = 0;
    long swappedTotal = 0;
    long fedTotal = 0;
    double seconds = 0;
    for (auto _ : state) {
        long fedBefore = 0;
        for (auto& feeder : feeders)
            fedBefore += feeder->fed();
        const long drawnBefore = drawn();
        const long swappedBefore = swapped();
        QElapsedTimer wallClock;
        wallClock.start();
        kcRunEventLoopFor(kWindowMs);
        const double elapsed = double(wallClock.nsecsElapsed()) / 1e9;
        long fedAfter = 0;
        for (auto& feeder : feeders)
            fedAfter += feeder->fed();
        drawnTotal += drawn() - drawnBefore;
        swappedTotal += swapped() - swappedBefore;
        fedTotal += fedAfter - fedBefore;
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    feeders.clear();
    quint64 dropped = 0;
    for (auto& user : users)
        dropped += user->frameStats().dropped;
    for (KcBaseVideoWidget* tile : tiles)
        tile->setIKcUser(nullptr);
    kcRunEventLoopFor(50);
    state.counters["drawn_fps_per_tile"] = seconds > 0 ? double(drawnTotal) / kTiles / seconds : 0;
    state.counters["fed_fps_per_tile"] = seconds > 0 ? double(fedTotal) / kTiles / seconds : 0;
    state.counters["compositions_per_tile"] = seconds > 0 ? double(swappedTotal) / kTiles / seconds : 0;
    state.counters["dropped_by_users"] = double(dropped);
    if (drawnTotal == 0)
        state.SkipWithError("no picture was drawn");
}
BENCHMARK(BM_WallOfFourAt30Fps)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("bench_videotile skipped: no X display (run it under xvfb-run)\n");
        return kSkipCode;
    }
    QTemporaryDir runtime;
    qputenv("KC_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    app.setProperty("scalefactor", 1.0);
    app.setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
