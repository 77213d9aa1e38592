#pragma once

#include "kcengine_global.h"

#include <ikcdevicemanger.h>

#include <QObject>

class KcAudioinput;
class KcPlayout;
class KcCamera;

// The engine's single entry to the microphone, the speaker and the camera; relays the SDK's
// volume reports and device-state changes (from its callback thread) as Qt signals.
class KCENGINE_EXPORT KcDeviceManger : public QObject, public IKcDeviceManger
{
    Q_OBJECT
    Q_INTERFACES(IKcDeviceManger)

public:
    explicit KcDeviceManger(QObject* parent = nullptr);
    ~KcDeviceManger() override;

    IKcDeviceAudioinput* getAudioinput() override;
    IKcDevicePlayout* getPlayout() override;
    IKcDeviceCamera* getCamera() override;
    QObject* getObject() override;
    void notifyVolume(const int& value) override;
    void notifyAudioDeviceStateChanged(const QString& id, const int& type, const int& state) override;
    void muteAllRemoteAudio(const bool& mute) override;
    void muteAllRemoteVideo(const bool& mute) override;

    // The device objects when they exist (no creation).
    KcAudioinput* existingAudioinput() const { return m_audioinput; }
    KcPlayout* existingPlayout() const { return m_playout; }

signals:
    void signalVolume(int value);
    void signalOnVideoDeviceStateChanged(QString DeviceID, int deviceType, int deviceState) override;
    void signalOnAudioDeviceStateChanged(QString DeviceID, int deviceType, int deviceState);
    void signalOnSwitchVideoSouceScenario(QString videoSouceScenario, QString devID, int ret, bool isIPCamera) override;

private:
    KcAudioinput* m_audioinput = nullptr;
    KcPlayout* m_playout = nullptr;
    KcCamera* m_camera = nullptr;
};
