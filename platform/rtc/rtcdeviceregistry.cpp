/*
 * Keeps one slot per device kind, holding its list, current id, volume and mute flag, plus the
 * state of the two device tests, all behind m_mutex. Listing or choosing a camera first goes
 * through refreshCameras, until setDevices marks the slot as scripted and its list stays fixed.
 * Whenever a list is replaced, keepCurrentListed repairs the current id under the same lock. Slow
 * or foreign work, such as listing cameras, checking a file or calling the notifier, runs with the
 * mutex released.
 */
#include "rtcdeviceregistry.h"

#include "kcrtctypes.h"
#include "rtclog.h"

#include <kccapture.h>

#include <QFileInfo>
#include <QSet>

namespace kcrtc {

RtcDeviceRegistry::RtcDeviceRegistry()
    : m_ownCamera {QStringLiteral("kcrtc-camera-0"), QStringLiteral("KcRtc Camera")}
{
    m_slots[Recording].devices = {{QStringLiteral("kcrtc-microphone-0"), QStringLiteral("KcRtc Microphone")}};
    m_slots[Playback].devices = {{QStringLiteral("kcrtc-speaker-0"), QStringLiteral("KcRtc Speaker")}};
    m_slots[Video].devices = {m_ownCamera};
    // Relies on each list above having an entry, since first() must not be called on an empty
    // list.
    for (Slot& slot : m_slots)
        slot.current = slot.devices.first().id;
}

QList<RtcDevice> RtcDeviceRegistry::devices(Kind kind)
{
    if (kind == Video)
        refreshCameras();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[kind].devices;
}

void RtcDeviceRegistry::refreshCameras()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_slots[Video].scripted)
            return;
    }
    // Read outside the lock: listing real cameras opens their device nodes.
    QList<RtcDevice> cameras {m_ownCamera};
    for (const KcCapture::DeviceInfo& device : KcCapture::devices())
        cameras.append({device.id, device.name});
    // The mutex was free during the listing, so setDevices may have scripted the slot meanwhile;
    // the flag is tested again so that its list is not overwritten.
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot& slot = m_slots[Video];
    if (slot.scripted)
        return;
    slot.devices = cameras;
    keepCurrentListed(slot);
}

// The caller must hold m_mutex. With b current and a new list of a and c, b is cleared and a takes
// over; an empty list leaves the current id empty.
void RtcDeviceRegistry::keepCurrentListed(Slot& slot)
{
    bool listed = false;
    for (const RtcDevice& d : qAsConst(slot.devices))
        listed = listed || d.id == slot.current;
    if (!listed)
        slot.current.clear();
    if (slot.current.isEmpty() && !slot.devices.isEmpty())
        slot.current = slot.devices.first().id;
}

// Compares the lists by id alone, so a changed name is not reported. Going from {a, b} to {b, c}
// reports c as active, then a as unplugged.
void RtcDeviceRegistry::setDevices(Kind kind, const QList<RtcDevice>& devices, bool notify)
{
    QList<QPair<QString, int>> changes;
    Notifier notifier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Slot& slot = m_slots[kind];
        QSet<QString> before;
        for (const RtcDevice& d : slot.devices)
            before.insert(d.id);
        QSet<QString> after;
        for (const RtcDevice& d : devices)
            after.insert(d.id);
        for (const RtcDevice& d : devices) {
            if (!before.contains(d.id))
                changes.append({d.id, MediaDeviceStateActive});
        }
        // Must run before slot.devices is replaced below, as it walks the old list.
        for (const RtcDevice& d : slot.devices) {
            if (!after.contains(d.id))
                changes.append({d.id, MediaDeviceStateUnplugged});
        }
        slot.devices = devices;
        slot.scripted = true;
        keepCurrentListed(slot);
        // Copied under the lock but called after it is released: the mutex is not recursive, so a
        // notifier that asks the registry for something would otherwise deadlock.
        if (notify)
            notifier = m_notifier;
    }
    if (notifier) {
        for (const auto& change : changes)
            notifier(kind, change.first, change.second);
    }
}

QString RtcDeviceRegistry::current(Kind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[kind].current;
}

// Looks only at the stored list, without reading the cameras again; false when the list is empty.
bool RtcDeviceRegistry::hasCurrent(Kind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Slot& slot = m_slots[kind];
    for (const RtcDevice& d : slot.devices) {
        if (d.id == slot.current)
            return true;
    }
    return false;
}

int RtcDeviceRegistry::setCurrent(Kind kind, const QString& id)
{
    // A camera plugged in since the last listing can be chosen at once.
    if (kind == Video)
        refreshCameras();
    // Locked only once refreshCameras has returned, because that method takes the same mutex. An
    // unknown id leaves the current device as it was.
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot& slot = m_slots[kind];
    for (const RtcDevice& d : slot.devices) {
        if (d.id == id) {
            slot.current = id;
            return ErrOk;
        }
    }
    qCDebug(lcKcRtc) << "no such device" << id;
    return ErrInvalidArgument;
}

int RtcDeviceRegistry::volume(Kind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[kind].volume;
}

// The volume belongs to the kind, not to a single device, so it survives a change of current
// device. Values outside 0..255 are refused and the old volume stays.
int RtcDeviceRegistry::setVolume(Kind kind, int volume)
{
    if (volume < 0 || volume > 255)
        return ErrInvalidArgument;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots[kind].volume = volume;
    return ErrOk;
}

bool RtcDeviceRegistry::isMuted(Kind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slots[kind].muted;
}

void RtcDeviceRegistry::setMuted(Kind kind, bool mute)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots[kind].muted = mute;
}

// Starting again while a test runs just replaces the interval.
int RtcDeviceRegistry::startRecordingTest(int interval)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_slots[Recording].devices.isEmpty())
        return ErrNotReady;
    m_recordingTest = true;
    m_recordingInterval = interval;
    return ErrOk;
}

int RtcDeviceRegistry::stopRecordingTest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordingTest = false;
    return ErrOk;
}

// The interval is filled in even when no test runs: it is the last one given, or 0 before the
// first start.
bool RtcDeviceRegistry::isRecordingTestRunning(int* interval) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (interval)
        *interval = m_recordingInterval;
    return m_recordingTest;
}

int RtcDeviceRegistry::startPlaybackTest(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isReadable()) {
        qCWarning(lcKcRtc) << "playback test file cannot be read:" << path;
        return ErrInvalidArgument;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_slots[Playback].devices.isEmpty())
        return ErrNotReady;
    m_playbackTest = true;
    m_playbackFile = path;
    return ErrOk;
}

int RtcDeviceRegistry::stopPlaybackTest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playbackTest = false;
    return ErrOk;
}

bool RtcDeviceRegistry::isPlaybackTestRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playbackTest;
}

// Out-of-range levels are clamped, not refused as in setVolume: 300 becomes 255 and -5 becomes 0.
void RtcDeviceRegistry::setRecordingLevel(int level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordingLevel = qBound(0, level, 255);
}

int RtcDeviceRegistry::recordingLevel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recordingLevel;
}

// An empty function turns the reports off. A setDevices call already under way may still use its
// copy of the earlier notifier.
void RtcDeviceRegistry::setNotifier(Notifier notifier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notifier = std::move(notifier);
}

} // namespace kcrtc
