#pragma once

#include <QString>
#include <QtPlugin>

class QObject;
class IKcDeviceAudioinput;
class IKcDevicePlayout;
class IKcDeviceCamera;

// The engine's single entry to the classroom computer's microphone, speaker and camera; relays
// the SDK's volume reports and device-state changes as Qt signals of getObject():
// signalVolume(int), signalOnVideoDeviceStateChanged(QString, int, int),
// signalOnAudioDeviceStateChanged(QString, int, int), signalOnSwitchVideoSouceScenario(QString, QString, int, bool).
class IKcDeviceManger
{
public:
    virtual IKcDeviceAudioinput* getAudioinput() = 0;
    virtual IKcDevicePlayout* getPlayout() = 0;
    virtual IKcDeviceCamera* getCamera() = 0;
    virtual QObject* getObject() = 0;
    // Called on SDK threads: the SDK's total volume (0..255).
    virtual void notifyVolume(const int& value) = 0;
    virtual void signalOnVideoDeviceStateChanged(QString deviceId, int deviceType, int deviceState) = 0;
    virtual void notifyAudioDeviceStateChanged(const QString& id, const int& type, const int& state) = 0;
    virtual void signalOnSwitchVideoSouceScenario(QString videoSouceScenario, QString devID, int ret,
                                                  bool isIPCamera) = 0;
    virtual void muteAllRemoteAudio(const bool& mute) = 0;
    virtual void muteAllRemoteVideo(const bool& mute) = 0;

protected:
    ~IKcDeviceManger() = default;
};

#define IKcDeviceManger_iid "com.zqt.PlexRoom.IKcDeviceManger/1.0"
Q_DECLARE_INTERFACE(IKcDeviceManger, IKcDeviceManger_iid)
