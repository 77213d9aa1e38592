#pragma once

#include <QJsonObject>
#include <QVector>
#include <QtPlugin>

class QObject;
class IKcCanvas;
class IKcEventCenter;
class IKcFramePluginsController;

// Replays the other classrooms' whiteboard strokes on a canvas, carries out the clear commands
// there and sends the local strokes on in batches.
class IKcNetStrokeController
{
public:
    virtual ~IKcNetStrokeController() = default;
    // Binds to the whiteboard frame: 0, or -1 no plug-ins controller, -2 no Strokes plug-in,
    // -3 no network pen module, -5 no Foundation plug-in.
    virtual int initController(int uid, IKcFramePluginsController* plugins, IKcCanvas* canvas,
                               IKcEventCenter* eventCenter) = 0;
    virtual QObject* getObject() = 0;
    // Ends the batching thread: 0 when it was running, 1 when it was not.
    virtual int stopSending() = 0;
    // -1 not bound, -5 no Foundation plug-in, 0 handed to the network eraser.
    virtual int setNetDeleteOption(int option) = 0;
    // Whether the local strokes are sent.
    virtual void setSendEnabled(bool enabled) = 0;
    // Replays batches {"cmdarr": [...]} or single commands in order; -1 when not bound.
    virtual int recvStrokeData(QVector<QJsonObject> commands, bool history) = 0;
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
