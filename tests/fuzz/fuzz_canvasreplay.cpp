// A stroke record as the canvas program takes it from the stroke segment, replayed into a real
// whiteboard frame by the net stroke controller. The first byte says whether it is history.
#include "ikccanvas.h"
#include "ikcframepluginscontroller.h"
#include "ikcplugin.h"
#include "ikcpluginfoundation.h"
#include "kcfuzzapp.h"
#include "kcframefactory.h"
#include "kcnetstrokecontroller.h"
#include "kcstrokesegment.h"

namespace {

KcNetStrokeController* boundController()
{
    auto* owner = new QObject;
    IKcFramePluginsController* plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(owner);
    plugins->loadPlugins({"./Foundation.dll", "./Strokes.dll"});
    IKcPlugin* foundation = plugins->getPlugin("FoundationPlugin");
    KC_FUZZ_CHECK(foundation);
    IKcCanvas* canvas = qobject_cast<IKcPluginFoundation*>(foundation->getPluginObject())->getCanvas();
    canvas->initCanvasState(1, 1);
    auto* controller = new KcNetStrokeController;
    KC_FUZZ_CHECK(controller->initController(5, plugins, canvas, nullptr) == 0);
    return controller;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure(true);
    static KcNetStrokeController* const controller = boundController();
    if (size < 1)
        return 0;
    const QByteArray record(reinterpret_cast<const char*>(data + 1), int(size - 1));
    controller->recvStrokeData(KcStrokeSegment::batchesOf(record), data[0] & 1);
    KcFuzzApp::processEvents();
    controller->deleteAll();
    return 0;
}
