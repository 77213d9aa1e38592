#pragma once

#include "kcrtctypes.h"

namespace kcrtc {

// A snapshot of the devices of one kind, as enumerated. Release after use.
class IDeviceCollection
{
public:
    virtual int getCount() = 0;
    // name and id: buffers of kMaxDeviceIdLength bytes.
    virtual int getDevice(int index, char name[kMaxDeviceIdLength], char id[kMaxDeviceIdLength]) = 0;
    virtual int setDevice(const char* id) = 0;
    virtual void release() = 0;

protected:
    virtual ~IDeviceCollection() = default;
};

// Microphones and speakers (query InterfaceAudioDeviceManager). Volumes are 0..255.
class IAudioDeviceManager
{
public:
    virtual IDeviceCollection* enumeratePlaybackDevices() = 0;
    virtual IDeviceCollection* enumerateRecordingDevices() = 0;
    virtual int setPlaybackDevice(const char* id) = 0;
    virtual int getPlaybackDevice(char id[kMaxDeviceIdLength]) = 0;
    virtual int setPlaybackDeviceVolume(int volume) = 0;
    virtual int getPlaybackDeviceVolume(int* volume) = 0;
    virtual int setPlaybackDeviceMute(bool mute) = 0;
    virtual int getPlaybackDeviceMute(bool* mute) = 0;
    virtual int startPlaybackDeviceTest(const char* audioFilePath) = 0;
    virtual int stopPlaybackDeviceTest() = 0;
    virtual int setRecordingDevice(const char* id) = 0;
    virtual int getRecordingDevice(char id[kMaxDeviceIdLength]) = 0;
    virtual int setRecordingDeviceVolume(int volume) = 0;
    virtual int getRecordingDeviceVolume(int* volume) = 0;
    virtual int setRecordingDeviceMute(bool mute) = 0;
    virtual int getRecordingDeviceMute(bool* mute) = 0;
    // Reports the microphone level through onAudioVolumeIndication every interval ms.
    virtual int startRecordingDeviceTest(int indicationInterval) = 0;
    virtual int stopRecordingDeviceTest() = 0;
    virtual void release() = 0;

protected:
    virtual ~IAudioDeviceManager() = default;
};

// Cameras (query InterfaceVideoDeviceManager).
class IVideoDeviceManager
{
public:
    virtual IDeviceCollection* enumerateVideoDevices() = 0;
    virtual int setDevice(const char* id) = 0;
    virtual int getDevice(char id[kMaxDeviceIdLength]) = 0;
    virtual void release() = 0;

protected:
    virtual ~IVideoDeviceManager() = default;
};

} // namespace kcrtc
