#pragma once

#include <QJsonObject>

class QObject;
class IKcNetStrokeController;
class IKcNetWorkStateMonitor;
class IKcWebDataCommunite;

// The main program's end of the shared whiteboard: posts the local canvas program's stroke
// batches to the web message relay, fetches the other classrooms' batches, scales them to the
// local canvas and hands them to the canvas program through the shared-memory stroke segment.
class IKcEventCenter
{
public:
    virtual ~IKcEventCenter() = default;
    virtual QObject* getObject() = 0;
    virtual void postStrokeCommand(const QJsonObject& command) = 0;
    virtual void setWebDataCommunite(IKcWebDataCommunite* service) = 0;
    virtual void setNetStrokeController(IKcNetStrokeController* controller) = 0;
    // While the shared whiteboard is open: fetches the room from the kept sequence on, own
    // strokes included.
    virtual void requestHistoryData() = 0;
    // For a canvas program just started, which holds nothing yet: fetches the room from its
    // beginning, own strokes and those handed on before included.
    virtual void requestWholeHistory() = 0;
    // Enters the relay room of the application property "courseid" and starts receiving.
    virtual void enterCourseRoom() = 0;
    // Leaves that room, stops receiving and resets the sequences.
    virtual void exitCourseRoom() = 0;
    virtual IKcNetStrokeController* getNetStrokeController() = 0;
    virtual void setNetWorkStateMonitor(IKcNetWorkStateMonitor* monitor) = 0;
    // Whether the canvas program shows the shared whiteboard; fetching runs only while it does.
    virtual void setNetCanvasOpen(bool open) = 0;
};
