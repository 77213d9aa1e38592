#pragma once

#include <QMutex>
#include <QString>

namespace kcrtc {
class IAudioDeviceManager;
class IDeviceCollection;
}

// What the microphone and the speaker share: the SDK's audio device manager, the collection last
// enumerated, and reading its entries.
class KcAudioDevice
{
public:
    KcAudioDevice();
    ~KcAudioDevice();

protected:
    // Replaces the kept collection by a new enumeration; returns its count (0 without one).
    int enumerate(bool recording);
    bool readDevice(int index, QString& name, QString& id) const;
    bool hasCollection() const
    {
        QMutexLocker lock(&m_collectionLock);
        return m_collection != nullptr;
    }
    static int toSdkVolume(int volume) { return volume * 255 / 100; }
    static int fromSdkVolume(int volume) { return volume * 100 / 255; }

    kcrtc::IAudioDeviceManager* m_sdkDevices = nullptr;
    // The speaker re-enumerates on the SDK's callback thread when a device changes.
    mutable QMutex m_collectionLock;
    kcrtc::IDeviceCollection* m_collection = nullptr;
    QString m_currentId;
};
