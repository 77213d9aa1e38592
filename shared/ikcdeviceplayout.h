/*
 * Gives callers an abstract handle on the speaker, obtained from the device manager's
 * getPlayout(), with devices listed by index and chosen by id. Unlike the microphone's interface
 * it declares no getObject(), so it offers no QObject to connect signals to.
 */
#pragma once

#include <QString>
#include <QtPlugin>

// The speaker: playback devices, volume (0..100), mute and the playback-device test.
class IKcDevicePlayout
{
public:
    virtual int getDeviceCount() = 0;
    virtual bool getDevice(int index, QString& name, QString& id) = 0;
    virtual QString getCurrentDevice() = 0;
    virtual bool selectDevice(const QString& id) = 0;
    virtual int getVolume() = 0;
    virtual bool setVolume(const int& volume) = 0;
    virtual void startTest(const QString& audioFile, const bool& start) = 0;
    virtual int stopTest() = 0;
    virtual bool isTesting() = 0;
    virtual bool isMuted() = 0;
    // Mutes what the classroom hears.
    virtual void setMute(const bool& mute) = 0;
    virtual void refreshDevices() = 0;
    virtual int restartTest() = 0;
    virtual int setDevice(const QString& id) = 0;

protected:
    ~IKcDevicePlayout() = default;
};

#define IKcDevicePlayout_iid "com.zqt.PlexRoom.IKcDevicePlayout/1.0"
// Lets qobject_cast find this interface on a QObject whose class names it in Q_INTERFACES.
Q_DECLARE_INTERFACE(IKcDevicePlayout, IKcDevicePlayout_iid)
