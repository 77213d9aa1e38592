// One remote classroom sending 1920x1080 pictures at 30 fps to the speaker's screens:
//  - BM_OnePanelTile (the baseline): the classroom in its control-panel tile alone;
//  - BM_PanelWallAndWindow: the same classroom at once in its panel tile, its second-screen wall
//    tile and the interaction window.
// Per view: pictures drawn per second ("panel_fps", "wall_fps", "window_fps"; a composition counts
// only when the view uploaded a picture since the one before, so repaints of an old picture do not
// count), and the slowest view ("drawn_fps_per_view"). For the user: pictures fed per second
// ("fed_fps") and those its buffer pool dropped per second ("dropped_per_s": no free buffer because
// the views still held theirs).
// The pictures are made before timing and handed to the user from a thread of its own, as the
// engine's video thread does; no test picture is drawn, so that stand-in cost is in neither run.
// Closing ratio: pictures drawn per view with three views against one tile.
//
//   bench_speakerviews [--benchmark_min_time=0.01]   (needs an X display: run under xvfb-run)
#include <kcbasevideowidget.h>
#include <kcextendscreenthumbnailwidget.h>
#include <kci420renderer.h>
#include <kcinteractivewidget.h>
#include <kcopenglwidget.h>
#include <kcratioreporter.h>
#include <kcthumbnaillistitem.h>
#include <kcvideofeeder.h>
#include <kcuser.h>
#include <recordingclassroommanager.h>
#include <videoframe.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFps = 30;
constexpr int kWindowMs = 1000;
constexpr int kWarmUpMs = 500;
constexpr int kSkipCode = 77;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3 / 2;

// Two different pictures, so no upload sees the bytes of the one before.
std::vector<std::vector<unsigned char>> makePictures()
{
    std::vector<std::vector<unsigned char>> pictures(2, std::vector<unsigned char>(kFrameBytes));
    for (size_t n = 0; n < pictures.size(); ++n) {
        for (size_t i = 0; i < kFrameBytes; ++i)
            pictures[n][i] = static_cast<unsigned char>((i * 7 + n * 91) >> 3);
    }
    return pictures;
}

// The frames of the pictures, in the engine's form.
std::vector<VideoFrame> framesOf(std::vector<std::vector<unsigned char>>& pictures)
{
    std::vector<VideoFrame> frames;
    for (auto& bytes : pictures) {
        unsigned char* u = bytes.data() + kWidth * kHeight;
        frames.push_back(kcI420Frame(kWidth, kHeight, bytes.data(), u, u + kWidth * kHeight / 4));
    }
    return frames;
}

// The remote listener classroom whose pictures every view shows.
struct Classroom
{
    RecordingClassRoomManager manager;
    KcUser user {QJsonObject {{"uid", "200102"},
                              {"defaultSchoolName", "Harbour school"},
                              {"defaultClassRoomName", "Room 1"},
                              {"realname", "Teacher"}},
                 1, true, false, &manager};
};

// Feeds the classroom while the views are shown and sets the counters; names[i] for views[i].
void measure(benchmark::State& state, KcUser* user, const std::vector<KcBaseVideoWidget*>& views,
             const std::vector<const char*>& names)
{
    std::vector<std::unique_ptr<KcDrawnCounter>> counters;
    for (KcBaseVideoWidget* view : views)
        counters.emplace_back(new KcDrawnCounter(view));
    std::vector<std::vector<unsigned char>> pictures = makePictures();
    std::unique_ptr<KcVideoFeeder> feeder(new KcVideoFeeder(user, framesOf(pictures), kFps));
    kcRunEventLoopFor(kWarmUpMs); // pictures flowing, every texture sized

    std::vector<long> drawn(views.size(), 0);
    long fed = 0;
    quint64 dropped = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<long> drawnBefore;
        for (const auto& counter : counters)
            drawnBefore.push_back(counter->drawn());
        const long fedBefore = feeder->fed();
        const quint64 droppedBefore = user->frameStats().dropped;
        QElapsedTimer clock;
        clock.start();
        kcRunEventLoopFor(kWindowMs);
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        for (size_t i = 0; i < counters.size(); ++i)
            drawn[i] += counters[i]->drawn() - drawnBefore[i];
        fed += feeder->fed() - fedBefore;
        dropped += user->frameStats().dropped - droppedBefore;
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    feeder.reset();
    for (KcBaseVideoWidget* view : views)
        view->setIKcUser(nullptr);
    kcRunEventLoopFor(50); // queued pictures delivered before the buffers go
    if (seconds <= 0)
        return;
    double slowest = -1;
    for (size_t i = 0; i < views.size(); ++i) {
        const double fps = double(drawn[i]) / seconds;
        state.counters[names[i]] = fps;
        slowest = slowest < 0 ? fps : std::min(slowest, fps);
    }
    state.counters["drawn_fps_per_view"] = slowest;
    state.counters["fed_fps"] = double(fed) / seconds;
    state.counters["dropped_per_s"] = double(dropped) / seconds;
    if (slowest <= 0)
        state.SkipWithError("a view drew no picture");
}

// The panel tile at its size in the speaker's control panel, as a window of its own.
void showPanelTile(KcThumbnailListItem* tile, KcUser* user)
{
    tile->initWidget(QJsonObject {{"type", "Listener"}, {"width", 314}, {"height", 174}});
    tile->setIKcUser(user);
    tile->move(0, 0);
    tile->show();
}

void BM_OnePanelTile(benchmark::State& state)
{
    Classroom classroom;
    KcThumbnailListItem tile;
    showPanelTile(&tile, &classroom.user);
    measure(state, &classroom.user, {tile.videoWidget()}, {"panel_fps"});
}
BENCHMARK(BM_OnePanelTile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PanelWallAndWindow(benchmark::State& state)
{
    Classroom classroom;
    KcThumbnailListItem tile;
    showPanelTile(&tile, &classroom.user);
    // A wall tile as the 2x2 wall on a 1920x1080 second screen sizes it.
    KcExtendScreenThumbnailWidget wallTile;
    wallTile.setWindowFlags(Qt::FramelessWindowHint);
    wallTile.setFixedSize(823, 495);
    wallTile.initWidget();
    wallTile.setIKcUser(&classroom.user);
    wallTile.move(400, 0);
    wallTile.show();
    KcInteractiveWidget window;
    window.resize(853, 480);
    window.initWidget();
    window.setIKcUser(&classroom.user);
    window.move(0, 560);
    window.show();
    measure(state, &classroom.user, {tile.videoWidget(), wallTile.videoWidget(), window.videoWidget()},
            {"panel_fps", "wall_fps", "window_fps"});
}
BENCHMARK(BM_PanelWallAndWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("bench_speakerviews skipped: no X display (run it under xvfb-run)\n");
        return kSkipCode;
    }
    QTemporaryDir runtime;
    qputenv("KC_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    app.setProperty("scalefactor", 1.0);
    app.setProperty("extendScreenScale", 1.0);
    app.setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("pictures drawn per view, three views against one tile", "BM_PanelWallAndWindow/manual_time",
                        "BM_OnePanelTile/manual_time", "drawn_fps_per_view");
    benchmark::Shutdown();
    return 0;
}
