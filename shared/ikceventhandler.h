#pragma once

#include <QJsonObject>
#include <QString>

class QObject;
class IKcHttpRequester;

// Carries classroom event messages between the classrooms of a course (over the course's IM
// group) and into the screens, dispatching each by its "eventid".
// Signals of getObject(), each carrying the whole event message (QJsonObject):
// signlOnRecevieInteractive, signalOnReceiveUserHandUp, signalOnReceiveSwitchRole,
// signalOnReceiveUserLeave, signalOnReceiveClassOver, signalOnReceiveSwitchVideo,
// signalOpenNetCanvas, signalCloseNetCanvas, signalNetCanvasNewStroke, signalNetCanvasEraser,
// signalNetCanvasAllData, signalCanvasClearAll, signalOnUserOffLine, signalOnRoateVisualizerVideo.
class IKcEventHandler
{
public:
    virtual QObject* getObject() = 0;
    virtual void reserved(void* data) = 0;
    // Joins the IM group of the course named by the application property "courseid" and
    // announces this classroom once the group answers.
    virtual void joinCourseGroup(int appId, QString identifier, int accountType, QString sign) = 0;
    virtual void dispatchEvent(const QJsonObject& message) = 0;
    virtual void sendEvent(const QJsonObject& message) = 0;
    virtual void setCourseInfo(const QJsonObject& record) = 0;
    virtual void setHttpRequester(IKcHttpRequester* requester) = 0;

protected:
    ~IKcEventHandler() = default;
};
