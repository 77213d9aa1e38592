#pragma once

#include "kcstrokeitem.h"

#include <QPointer>

class IKcEventCenter;

// What a plug-in's network module reports to: kept by the plug-in, shared by its handles and tools.
struct KcNetAttachment
{
    IKcEventCenter* center = nullptr;
    int uid = 0;
    int deleteOption = 0;
    // The local pen's stroke in progress.
    QPointer<KcStrokeItem> localItem;
};
