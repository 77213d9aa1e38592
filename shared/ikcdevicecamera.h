#pragma once

#include <QMap>
#include <QString>
#include <QtGui/qwindowdefs.h>
#include <QtPlugin>

class QObject;
class IKcUser;

// The local cameras as the RTC SDK lists them, the capture camera, the preview window, SD/HD,
// local video mute and the RTSP reachability probe.
class IKcDeviceCamera
{
public:
    virtual int getDeviceCount() = 0;
    virtual bool getDevice(int index, QString& name, QString& id) = 0;
    virtual int getDeviceIndex(const QString& id, QString& name, int& index) = 0;
    virtual QString getCurrentDevice() = 0;
    virtual int setHD(const bool& hd) = 0;
    virtual QObject* getObject() = 0;
    virtual bool isVideoMuted() = 0;
    virtual int setVideoMute(const bool& mute) = 0;
    virtual IKcUser* getLocalUser() = 0;
    virtual bool setPreviewWindow(WId view) = 0;
    // 0 when the stream opens, -1 for an empty address, else FFmpeg's negative error code.
    virtual int testRtspUrl(const QString& url) = 0;
    // Camera id to its index in the SDK's list; entries already in map stay.
    virtual int getDeviceMap(QMap<QString, int>& map) = 0;
    virtual void switchVideoSource(const QString& sourceInfo, const QString& type) = 0;
    virtual int refreshDevices() = 0;
    virtual void setNetworkState(const bool& online) = 0;
    virtual bool isInClassRoom() = 0;
    virtual WId getPreviewWindow() = 0;
    virtual int setDevice(const QString& id) = 0;

protected:
    ~IKcDeviceCamera() = default;
};

#define IKcDeviceCamera_iid "com.zqt.PlexRoom.IKcDeviceCamera/1.0"
Q_DECLARE_INTERFACE(IKcDeviceCamera, IKcDeviceCamera_iid)
