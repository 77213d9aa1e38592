#pragma once

#include <QtPlugin>

class IKcCanvasItem;
class IKcEventCenter;

// The pen's network side: where its local stroke commands go and whose strokes they are.
class IKcModuleNetSmooth
{
public:
    virtual ~IKcModuleNetSmooth() = default;
    // Local strokes are reported as "D", "M", "U" to center; null stops the reports.
    virtual void attachEventCenter(IKcEventCenter* center) = 0;
    virtual void setUid(int uid) = 0;
    // The item being drawn, or null between strokes.
    virtual IKcCanvasItem* currentItem() = 0;
};

#define IKcModuleNetSmooth_iid "com.zqt.deVidarIdoru.IKcModuleNetSmooth/1.0"
Q_DECLARE_INTERFACE(IKcModuleNetSmooth, IKcModuleNetSmooth_iid)
