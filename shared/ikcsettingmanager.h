#pragma once

#include "kccameraentry.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QtPlugin>

class QObject;
class IKcConfigManager;
class IKcVideoSourceData;
class IKcClassRoomManager;

// Which local video source each video scenario uses, kept in the settings file; emits
// signalOnVideoDeveiceChanged() after repairing the settings for a camera that came or went.
class IKcSettingManager
{
public:
    virtual QObject* getObject() = 0;
    virtual void setConfigManager(IKcConfigManager* manager) = 0;
    virtual QJsonObject getVideoProperty() = 0;
    virtual QMap<QString, KcCameraEntry> getVideoScenarioMap() = 0;
    virtual void switchVideoSource(QJsonObject source) = 0;
    virtual void stopVideoSource() = 0;
    virtual void setVideoSourceData(IKcVideoSourceData* data) = 0;
    virtual void setClassRoomManager(IKcClassRoomManager* manager) = 0;
    // change 1: a device arrived; 8: a device was removed. The name is not used.
    virtual void onVideoDeviceChanged(const char* deviceName, int reserved, int change) = 0;

protected:
    ~IKcSettingManager() = default;
};

#define IKcSettingManager_iid "com.zqt.PlexRoom.IKcSettingManager/1.0"
Q_DECLARE_INTERFACE(IKcSettingManager, IKcSettingManager_iid)
