#pragma once

#include <QJsonObject>
#include <QtPlugin>

class QObject;

// Sends whiteboard events and single canvas commands to the other classrooms of the course as
// classroom event messages, and hands on the commands received from them.
// Signal of getObject(): signalReceiveNetCommandInfo(QJsonObject& command), the command of a
// stroke or eraser event from another classroom.
class IKcNetCommandsTransfor
{
public:
    virtual ~IKcNetCommandsTransfor() = default;
    // Accepts anything and does nothing: returns true.
    virtual bool reserved(void* data) = 0;
    // {"eventid", ...}: "ID_START_LISTENER_WHITEBOARD" carries "initOpen", "slideID" and "proportion".
    virtual void sendNetEvent(QJsonObject event) = 0;
    // One canvas command ({"cmdType", ...}).
    virtual void sendNetCommand(const QJsonObject& command) = 0;
    virtual QObject* getObject() = 0;
};

#define IKcNetCommandsTransfor_iid "com.zqt.deVidarIdoru.IKcNetCommandsTransfor/1.0"
Q_DECLARE_INTERFACE(IKcNetCommandsTransfor, IKcNetCommandsTransfor_iid)
