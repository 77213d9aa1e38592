/*
 * Declares the local engine's playback and recording controls as two matching groups of calls over
 * one shared device registry. The private setDevice() and getDevice() take the device kind, which
 * tells the two groups apart.
 */
#pragma once

#include "idevicemanagers.h"
#include "rtcdeviceregistry.h"

#include <memory>

namespace kcrtc {

// Microphones and speakers of the local engine.
class RtcAudioDeviceManager final : public IAudioDeviceManager
{
public:
    explicit RtcAudioDeviceManager(std::shared_ptr<RtcDeviceRegistry> registry);

    IDeviceCollection* enumeratePlaybackDevices() override;
    IDeviceCollection* enumerateRecordingDevices() override;
    int setPlaybackDevice(const char* id) override;
    // The array size in the signature is not enforced, as the parameter is really a pointer:
    // callers must pass kMaxDeviceIdLength bytes.
    int getPlaybackDevice(char id[kMaxDeviceIdLength]) override;
    int setPlaybackDeviceVolume(int volume) override;
    int getPlaybackDeviceVolume(int* volume) override;
    int setPlaybackDeviceMute(bool mute) override;
    int getPlaybackDeviceMute(bool* mute) override;
    int startPlaybackDeviceTest(const char* audioFilePath) override;
    int stopPlaybackDeviceTest() override;
    int setRecordingDevice(const char* id) override;
    int getRecordingDevice(char id[kMaxDeviceIdLength]) override;
    int setRecordingDeviceVolume(int volume) override;
    int getRecordingDeviceVolume(int* volume) override;
    int setRecordingDeviceMute(bool mute) override;
    int getRecordingDeviceMute(bool* mute) override;
    int startRecordingDeviceTest(int indicationInterval) override;
    int stopRecordingDeviceTest() override;
    void release() override;

private:
    int setDevice(RtcDeviceRegistry::Kind kind, const char* id);
    int getDevice(RtcDeviceRegistry::Kind kind, char id[kMaxDeviceIdLength]);

    // Shared ownership: a device collection holds its own reference, so the registry can outlive
    // this manager.
    std::shared_ptr<RtcDeviceRegistry> m_registry;
};

} // namespace kcrtc
