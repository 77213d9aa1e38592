#pragma once

#include <QString>
#include <QtPlugin>

class QObject;
class IKcClassRoomManager;
struct VideoFrame;

// One kind of local video source: 0 camera, 1 RTSP stream, 2 desktop, 3 booth camera.
class IKcVideoSource
{
public:
    virtual QObject* getObject() = 0;
    virtual int getType() = 0;
    virtual void setSourceInfo(QString info) = 0;
    virtual QString getSourceInfo() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Called on the SDK's capture thread with the local frame; may rewrite its picture in place.
    virtual void deliverFrame(VideoFrame* frame) = 0;
    virtual void setClassRoomManager(IKcClassRoomManager* manager) = 0;

protected:
    ~IKcVideoSource() = default;
};

#define IKcVideoSource_iid "com.zqt.PlexRoom.IKcVideoSource/1.0"
Q_DECLARE_INTERFACE(IKcVideoSource, IKcVideoSource_iid)
