// Whiteboard frame: a stroke's path grows by one segment per point, so one long stroke costs per
// point what many short ones cost. Baseline: rebuilding the whole path at each point.
#include "ikccanvas.h"
#include "ikcframepluginscontroller.h"
#include "ikcmodule.h"
#include "ikcplugin.h"
#include "ikcpluginfoundation.h"
#include "kcframefactory.h"
#include "kcratioreporter.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int TotalPoints = 10000;

QPointF pointAt(int stroke, int i)
{
    return QPointF(20 + i * 0.15 + stroke * 3, 300 + 200 * std::sin(i * 0.01 + stroke));
}

// One canvas of the frame and a replay pen on it, as the stroke controller drives them.
struct Board
{
    Board()
    {
        plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(&owner);
        plugins->loadPlugins({"./Foundation.dll", "./Strokes.dll"});
        canvas = qobject_cast<IKcPluginFoundation*>(plugins->getPlugin("FoundationPlugin")->getPluginObject())
                     ->getCanvas();
        canvas->initCanvasState(1, 1);
        pen.reset(plugins->createModule("ID_MODULE_NET_SMOOTH"));
        pen->setModuleProperty("Canvas", QVariant::fromValue<IKcCanvas*>(canvas));
    }

    QObject owner;
    IKcFramePluginsController* plugins = nullptr;
    IKcCanvas* canvas = nullptr;
    std::unique_ptr<IKcModule> pen;
};

// Strokes of range(0) points each, TotalPoints in all, replayed point by point.
void BM_StrokeGrowth(benchmark::State& state)
{
    const int perStroke = static_cast<int>(state.range(0));
    const int strokes = TotalPoints / perStroke;
    Board board;
    for (auto _ : state) {
        state.PauseTiming();
        board.canvas->initCanvasState(1, 1);
        state.ResumeTiming();
        for (int s = 0; s < strokes; ++s) {
            const QVariantMap params{{"uid", 1}, {"oid", s + 1}, {"Color", "#3366cc"}, {"Width", 3}};
            board.pen->replayDown(pointAt(s, 0), params);
            for (int i = 1; i + 1 < perStroke; ++i)
                board.pen->replayMove(pointAt(s, i), params);
            board.pen->replayUp(pointAt(s, perStroke - 1), params);
        }
    }
    state.SetItemsProcessed(state.iterations() * TotalPoints);
}

// The naive path: every point rebuilds the stroke's path from all its points.
void BM_NaiveRebuild(benchmark::State& state)
{
    const int perStroke = static_cast<int>(state.range(0));
    const int strokes = TotalPoints / perStroke;
    for (auto _ : state) {
        for (int s = 0; s < strokes; ++s) {
            QVector<QPointF> points;
            for (int i = 0; i < perStroke; ++i) {
                points.append(pointAt(s, i));
                QPainterPath path(points.first());
                for (int k = 1; k < points.size(); ++k)
                    path.lineTo(points.at(k));
                benchmark::DoNotOptimize(path.controlPointRect());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * TotalPoints);
}

BENCHMARK(BM_StrokeGrowth)->Arg(10000)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveRebuild)->Arg(10000)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    KcRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Per-point time of the long stroke over the short strokes: at most 1.5 means linear growth.
    reporter.printRatio("frame pen, per-point time of one 10000-point stroke / 100 strokes of 100 points",
                        "BM_StrokeGrowth/100", "BM_StrokeGrowth/10000");
    reporter.printRatio("naive rebuild, per-point time of one 10000-point stroke / 100 strokes of 100 points",
                        "BM_NaiveRebuild/100", "BM_NaiveRebuild/10000");
    reporter.printRatio("frame pen / naive rebuild (points per second, one 10000-point stroke)",
                        "BM_StrokeGrowth/10000", "BM_NaiveRebuild/10000");
    return 0;
}
