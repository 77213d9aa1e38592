#include "kcframekeeper.h"

#include <QThreadStorage>

namespace {

QThreadStorage<KcFrameKeeper*> g_keepers;

} // namespace

KcFrameKeeper* KcFrameKeeper::forCurrentThread()
{
    if (!g_keepers.hasLocalData())
        g_keepers.setLocalData(new KcFrameKeeper);
    return g_keepers.localData();
}

void KcFrameKeeper::holdBehindQueued(const KcFrameRef& frame)
{
    // Posted events of one thread and priority run in the order posted.
    QMetaObject::invokeMethod(this, [frame] {}, Qt::QueuedConnection);
}
