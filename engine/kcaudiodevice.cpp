/*
 * Holds the SDK's audio device manager and the device list last enumerated, for the classes that
 * derive from it. An index given to readDevice refers to that list, so enumerate must come first,
 * and a new enumeration can change what an index means.
 */
#include "kcaudiodevice.h"

#include "kccurrentengine.h"

#include <idevicemanagers.h>
#include <ikcengine.h>
#include <irtcengine.h>

KcAudioDevice::KcAudioDevice()
{
    IKcEngine* engine = currentEngine();
    kcrtc::IRtcEngine* sdk = engine->getRtcEngine();
    engine->setAudioDevicesEnabled(true);
    void* inter = nullptr;
    if (sdk && sdk->queryInterface(kcrtc::InterfaceAudioDeviceManager, &inter) == 0)
        m_sdkDevices = static_cast<kcrtc::IAudioDeviceManager*>(inter);
}

KcAudioDevice::~KcAudioDevice()
{
    // The collection goes back before the manager that produced it.
    if (m_collection)
        m_collection->release();
    if (m_sdkDevices)
        m_sdkDevices->release();
}

int KcAudioDevice::enumerate(bool recording)
{
    // Held across the release and the new enumeration, so that readDevice on another thread cannot
    // use a released collection.
    QMutexLocker lock(&m_collectionLock);
    if (m_collection) {
        m_collection->release();
        m_collection = nullptr;
    }
    if (!m_sdkDevices)
        return 0;
    m_collection = recording ? m_sdkDevices->enumerateRecordingDevices() : m_sdkDevices->enumeratePlaybackDevices();
    return m_collection ? m_collection->getCount() : 0;
}

bool KcAudioDevice::readDevice(int index, QString& name, QString& id) const
{
    QMutexLocker lock(&m_collectionLock);
    if (!m_collection)
        return false;
    char nameBuffer[kcrtc::kMaxDeviceIdLength] = {};
    char idBuffer[kcrtc::kMaxDeviceIdLength] = {};
    // On failure name and id keep the caller's values.
    if (m_collection->getDevice(index, nameBuffer, idBuffer) != 0)
        return false;
    name = QString::fromUtf8(nameBuffer);
    id = QString::fromUtf8(idBuffer);
    return true;
}
