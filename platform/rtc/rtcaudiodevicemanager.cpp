/*
 * Answers the audio device calls of the RTC interface by passing them to a shared device registry,
 * with the playback and recording halves differing only in the kind they hand over. Each call but
 * release first goes through RtcCallLog, and a nonzero answer from there ends it before the
 * registry is touched. Arguments are checked after that, so a refused call has still been recorded
 * and a fault wins over ErrInvalidArgument. The methods keep no results between calls, so what one
 * call sets another can read back only through the registry.
 */
#include "rtcaudiodevicemanager.h"

#include "rtccalllog.h"
#include "rtcdevicecollection.h"

#include <cstring>

namespace kcrtc {

RtcAudioDeviceManager::RtcAudioDeviceManager(std::shared_ptr<RtcDeviceRegistry> registry)
    : m_registry(std::move(registry))
{
}

IDeviceCollection* RtcAudioDeviceManager::enumeratePlaybackDevices()
{
    // The return type has no room for an error code, so a fault reaches the caller only as a null
    // collection.
    if (RtcCallLog::instance().record("IAudioDeviceManager::enumeratePlaybackDevices"))
        return nullptr;
    // Each call makes a new collection and keeps no pointer to it, so the caller has to dispose of
    // it.
    return new RtcDeviceCollection(m_registry, RtcDeviceRegistry::Playback);
}

IDeviceCollection* RtcAudioDeviceManager::enumerateRecordingDevices()
{
    if (RtcCallLog::instance().record("IAudioDeviceManager::enumerateRecordingDevices"))
        return nullptr;
    return new RtcDeviceCollection(m_registry, RtcDeviceRegistry::Recording);
}

// Shared by both device setters. Null is refused here because fromUtf8 would turn it into an empty
// string, and the registry could no longer tell it from an empty id.
int RtcAudioDeviceManager::setDevice(RtcDeviceRegistry::Kind kind, const char* id)
{
    if (!id)
        return ErrInvalidArgument;
    return m_registry->setCurrent(kind, QString::fromUtf8(id));
}

// Shared by both device getters. The array parameter is really a pointer, so its size is not
// checked and the caller must supply kMaxDeviceIdLength bytes.
int RtcAudioDeviceManager::getDevice(RtcDeviceRegistry::Kind kind, char id[kMaxDeviceIdLength])
{
    if (!id)
        return ErrInvalidArgument;
    // The cut counts UTF-8 bytes, not characters, and leaves one byte for the terminator.
    const QByteArray current = m_registry->current(kind).toUtf8().left(kMaxDeviceIdLength - 1);
    // The whole buffer is cleared first, so the copy needs no terminator of its own: for "mic"
    // three bytes are written and the rest stay zero.
    std::memset(id, 0, kMaxDeviceIdLength);
    std::memcpy(id, current.constData(), size_t(current.size()));
    // With no current device the caller gets ErrNotReady and a buffer that already holds an empty
    // string.
    return current.isEmpty() ? ErrNotReady : ErrOk;
}

int RtcAudioDeviceManager::setPlaybackDevice(const char* id)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::setPlaybackDevice", {rtcArg(id)}))
        return fault;
    return setDevice(RtcDeviceRegistry::Playback, id);
}

int RtcAudioDeviceManager::getPlaybackDevice(char id[kMaxDeviceIdLength])
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::getPlaybackDevice"))
        return fault;
    return getDevice(RtcDeviceRegistry::Playback, id);
}

int RtcAudioDeviceManager::setPlaybackDeviceVolume(int volume)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::setPlaybackDeviceVolume", {rtcArg(volume)}))
        return fault;
    // No range check is made here; the registry's answer goes back unchanged.
    return m_registry->setVolume(RtcDeviceRegistry::Playback, volume);
}

int RtcAudioDeviceManager::getPlaybackDeviceVolume(int* volume)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::getPlaybackDeviceVolume"))
        return fault;
    if (!volume)
        return ErrInvalidArgument;
    *volume = m_registry->volume(RtcDeviceRegistry::Playback);
    return ErrOk;
}

int RtcAudioDeviceManager::setPlaybackDeviceMute(bool mute)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::setPlaybackDeviceMute", {rtcArg(mute)}))
        return fault;
    // Unlike the volume setter, this passes on nothing from the registry: once past the fault
    // check the answer is ErrOk.
    m_registry->setMuted(RtcDeviceRegistry::Playback, mute);
    return ErrOk;
}

int RtcAudioDeviceManager::getPlaybackDeviceMute(bool* mute)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::getPlaybackDeviceMute"))
        return fault;
    if (!mute)
        return ErrInvalidArgument;
    *mute = m_registry->isMuted(RtcDeviceRegistry::Playback);
    return ErrOk;
}

int RtcAudioDeviceManager::startPlaybackDeviceTest(const char* audioFilePath)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::startPlaybackDeviceTest",
                                                  {rtcArg(audioFilePath)}))
        return fault;
    // A null path is not refused, unlike a null device id; it reaches the registry as a null
    // QString.
    return m_registry->startPlaybackTest(audioFilePath ? QString::fromUtf8(audioFilePath) : QString());
}

int RtcAudioDeviceManager::stopPlaybackDeviceTest()
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::stopPlaybackDeviceTest"))
        return fault;
    return m_registry->stopPlaybackTest();
}

int RtcAudioDeviceManager::setRecordingDevice(const char* id)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::setRecordingDevice", {rtcArg(id)}))
        return fault;
    return setDevice(RtcDeviceRegistry::Recording, id);
}

int RtcAudioDeviceManager::getRecordingDevice(char id[kMaxDeviceIdLength])
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::getRecordingDevice"))
        return fault;
    return getDevice(RtcDeviceRegistry::Recording, id);
}

int RtcAudioDeviceManager::setRecordingDeviceVolume(int volume)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::setRecordingDeviceVolume", {rtcArg(volume)}))
        return fault;
    return m_registry->setVolume(RtcDeviceRegistry::Recording, volume);
}

int RtcAudioDeviceManager::getRecordingDeviceVolume(int* volume)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::getRecordingDeviceVolume"))
        return fault;
    if (!volume)
        return ErrInvalidArgument;
    *volume = m_registry->volume(RtcDeviceRegistry::Recording);
    return ErrOk;
}

int RtcAudioDeviceManager::setRecordingDeviceMute(bool mute)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::setRecordingDeviceMute", {rtcArg(mute)}))
        return fault;
    m_registry->setMuted(RtcDeviceRegistry::Recording, mute);
    return ErrOk;
}

int RtcAudioDeviceManager::getRecordingDeviceMute(bool* mute)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::getRecordingDeviceMute"))
        return fault;
    if (!mute)
        return ErrInvalidArgument;
    *mute = m_registry->isMuted(RtcDeviceRegistry::Recording);
    return ErrOk;
}

int RtcAudioDeviceManager::startRecordingDeviceTest(int indicationInterval)
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::startRecordingDeviceTest",
                                                  {rtcArg(indicationInterval)}))
        return fault;
    // The interval is handed on as given, and the registry's result is the answer.
    return m_registry->startRecordingTest(indicationInterval);
}

int RtcAudioDeviceManager::stopRecordingDeviceTest()
{
    if (int fault = RtcCallLog::instance().record("IAudioDeviceManager::stopRecordingDeviceTest"))
        return fault;
    return m_registry->stopRecordingTest();
}

void RtcAudioDeviceManager::release()
{
    // The object must have been made with new, and no member may be used after this call. Only
    // this manager's share of the registry is dropped, so the registry lives on while another
    // owner holds it.
    delete this;
}

} // namespace kcrtc
