#pragma once

#include "kcaudiodevice.h"
#include "kcengine_global.h"

#include <ikcdeviceaudioinput.h>

#include <QObject>

class KcDeviceManger;

// The microphone over the SDK's audio device manager: recording devices, volume, mute of what
// the classroom sends, and the recording-device test that drives the level meter.
class KCENGINE_EXPORT KcAudioinput : public QObject, public IKcDeviceAudioinput, private KcAudioDevice
{
    Q_OBJECT
    Q_INTERFACES(IKcDeviceAudioinput)

public:
    explicit KcAudioinput(KcDeviceManger* devices);

    int getDeviceCount() override;
    bool getDevice(int index, QString& name, QString& id) override;
    QString getCurrentDevice() override;
    bool selectDevice(const QString& id) override;
    int getVolume() override;
    bool setVolume(int volume) override;
    int startTest(const bool& start, const int& interval, const int& smooth) override;
    void stopTest() override;
    bool isTesting() override;
    QObject* getObject() override;
    void muteAllRemoteAudio(const bool& mute) override;
    bool isMuted() override;
    void setMute(const bool& mute) override;
    int restartTest() override;
    int setDevice(const QString& id) override;

private:
    KcDeviceManger* m_devices;
    bool m_testing = false;
    int m_interval = 300;
    int m_smooth = 3;
};
