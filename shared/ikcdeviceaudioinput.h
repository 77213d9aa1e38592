/*
 * Gives callers an abstract handle on the microphone, obtained from the device manager's
 * getAudioinput(): devices are listed by index, and the id that getDevice() writes out is what the
 * selecting calls take.
 */
#pragma once

#include <QString>
#include <QtPlugin>

class QObject;

// The microphone: recording devices, volume (0..100), mute and the recording-device test.
class IKcDeviceAudioinput
{
public:
    virtual int getDeviceCount() = 0;
    virtual bool getDevice(int index, QString& name, QString& id) = 0;
    virtual QString getCurrentDevice() = 0;
    virtual bool selectDevice(const QString& id) = 0;
    virtual int getVolume() = 0;
    virtual bool setVolume(int volume) = 0;
    virtual int startTest(const bool& start, const int& interval, const int& smooth) = 0;
    virtual void stopTest() = 0;
    virtual bool isTesting() = 0;
    virtual QObject* getObject() = 0;
    virtual void muteAllRemoteAudio(const bool& mute) = 0;
    virtual bool isMuted() = 0;
    // Mutes what the classroom sends.
    virtual void setMute(const bool& mute) = 0;
    virtual int restartTest() = 0;
    virtual int setDevice(const QString& id) = 0;

protected:
    // Protected and non-virtual, so code that holds only this interface cannot delete the object
    // through it; destruction stays with the implementing class.
    ~IKcDeviceAudioinput() = default;
};

#define IKcDeviceAudioinput_iid "com.zqt.PlexRoom.IKcDeviceAudioinput/1.0"
Q_DECLARE_INTERFACE(IKcDeviceAudioinput, IKcDeviceAudioinput_iid)
