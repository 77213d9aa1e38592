#pragma once

#include <QtPlugin>

class QObject;
class IKcCanvas;

// Replays the other classrooms' whiteboard strokes on a canvas and carries out the clear
// commands there.
class IKcNetStrokeController
{
public:
    virtual ~IKcNetStrokeController() = default;
    virtual QObject* getObject() = 0;
    // Removes every stroke item of the canvas's current page.
    virtual void deleteAll() = 0;
    // Removes from the current page the strokes of every user other than uid.
    virtual void deleteOthers(int uid) = 0;
    // Removes from the current page the strokes of user uid.
    virtual void deleteOwn(int uid) = 0;
    // The canvas the controller works on, or null when none has been set.
    virtual IKcCanvas* getCanvas() = 0;
};

#define IKcNetStrokeController_iid "com.zqt.PlexRoom.IKcNetStrokeController/1.0"
Q_DECLARE_INTERFACE(IKcNetStrokeController, IKcNetStrokeController_iid)
