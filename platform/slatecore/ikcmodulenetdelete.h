#pragma once

#include <QtPlugin>

class IKcEventCenter;

// The stroke eraser's network side: where it reports the strokes it removes.
class IKcModuleNetDelete
{
public:
    virtual ~IKcModuleNetDelete() = default;
    // A removed stroke is reported as "dels" to center; null stops the reports.
    virtual void attachEventCenter(IKcEventCenter* center) = 0;
    virtual void setUid(int uid) = 0;
    // Kept for whoever reads it; the eraser does not depend on it.
    virtual void setDeleteOption(int option) = 0;
};

#define IKcModuleNetDelete_iid "com.zqt.deVidarIdoru.IKcModuleNetDelete/1.0"
Q_DECLARE_INTERFACE(IKcModuleNetDelete, IKcModuleNetDelete_iid)
