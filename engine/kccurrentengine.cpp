/*
 * Keeps the process-wide engine pointer in an atomic; any read that finds it null creates and
 * publishes a KcEngine.
 */
#include "kccurrentengine.h"

#include "kcengine.h"

#include <atomic>

namespace {
std::atomic<IKcEngine*> g_currentEngine {nullptr};
}

IKcEngine* currentEngine()
{
    IKcEngine* engine = g_currentEngine.load();
    if (!engine) {
        engine = new KcEngine();
        g_currentEngine.store(engine);
    }
    return engine;
}

void setCurrentEngine(IKcEngine* engine)
{
    g_currentEngine.store(engine);
}
