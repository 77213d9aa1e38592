#pragma once

#include "kcaudiodevice.h"
#include "kcengine_global.h"

#include <ikcdeviceplayout.h>

#include <QObject>

class KcDeviceManger;

// The speaker over the SDK's audio device manager: playback devices, volume, mute of what the
// classroom hears, and the playback-device test with a sound file.
class KCENGINE_EXPORT KcPlayout : public QObject, public IKcDevicePlayout, private KcAudioDevice
{
    Q_OBJECT
    Q_INTERFACES(IKcDevicePlayout)

public:
    explicit KcPlayout(KcDeviceManger* devices);

    int getDeviceCount() override;
    bool getDevice(int index, QString& name, QString& id) override;
    QString getCurrentDevice() override;
    bool selectDevice(const QString& id) override;
    int getVolume() override;
    bool setVolume(const int& volume) override;
    void startTest(const QString& audioFile, const bool& start) override;
    int stopTest() override;
    bool isTesting() override;
    bool isMuted() override;
    void setMute(const bool& mute) override;
    void refreshDevices() override;
    int restartTest() override;
    int setDevice(const QString& id) override;

private:
    KcDeviceManger* m_devices;
    bool m_testing = false;
    QString m_testFile;
};
