#pragma once

#include "kcrtc_global.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>

namespace kcrtc {

// One device as the engine lists it.
struct RtcDevice
{
    QString id;
    QString name;
};

// The local engine's devices: lists, current devices, volumes, mutes and device tests. Shared
// by the engine and the device managers it hands out (which may outlive it). The cameras are the
// engine's own test-picture camera followed by the capture layer's cameras, read anew at each
// listing, until a test scripts the list with setDevices.
class KCRTC_EXPORT RtcDeviceRegistry
{
public:
    enum Kind { Recording = 0, Playback = 1, Video = 2 };
    // Device came (state 1) or went (state 8): kind, id, state.
    using Notifier = std::function<void(Kind, const QString&, int)>;

    RtcDeviceRegistry();

    QList<RtcDevice> devices(Kind kind);
    // Replaces the list (for cameras, from then on in place of the capture layer's); with notify, reports each device that came or went. A current device
    // that went is forgotten; an empty current device takes the first of the new list.
    void setDevices(Kind kind, const QList<RtcDevice>& devices, bool notify);
    QString current(Kind kind) const;
    bool hasCurrent(Kind kind) const;
    int setCurrent(Kind kind, const QString& id);
    int volume(Kind kind) const;
    int setVolume(Kind kind, int volume);
    bool isMuted(Kind kind) const;
    void setMuted(Kind kind, bool mute);

    int startRecordingTest(int interval);
    int stopRecordingTest();
    bool isRecordingTestRunning(int* interval = nullptr) const;
    int startPlaybackTest(const QString& path);
    int stopPlaybackTest();
    bool isPlaybackTestRunning() const;
    // The microphone level reported by volume indications (0..255).
    void setRecordingLevel(int level);
    int recordingLevel() const;

    void setNotifier(Notifier notifier);

private:
    struct Slot
    {
        QList<RtcDevice> devices;
        QString current;
        int volume = 255;
        bool muted = false;
        bool scripted = false;
    };

    // Reads the cameras again unless a test scripted them.
    void refreshCameras();
    // The current device goes when it is no longer listed; then the first one takes its place.
    static void keepCurrentListed(Slot& slot);

    mutable std::mutex m_mutex;
    Slot m_slots[3];
    const RtcDevice m_ownCamera;
    bool m_recordingTest = false;
    int m_recordingInterval = 0;
    bool m_playbackTest = false;
    QString m_playbackFile;
    int m_recordingLevel = 0;
    Notifier m_notifier;
};

} // namespace kcrtc
