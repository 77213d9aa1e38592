/*
 * Drives the playback device through the SDK's device manager, which may be absent: reads then
 * give neutral values, and commands report failure or do nothing. The running flag and the sound
 * file are kept between calls, so that restartTest can play the same file again. A device is
 * chosen in two ways: selectDevice goes through the engine, setDevice straight to the SDK.
 */
#include "kcplayout.h"

#include "kcaudioinput.h"
#include "kccurrentengine.h"
#include "kcdevicemanger.h"

#include <idevicemanagers.h>
#include <ikcengine.h>

KcPlayout::KcPlayout(KcDeviceManger* devices)
    : m_devices(devices)
{
    enumerate(false);
}

int KcPlayout::getDeviceCount()
{
    return enumerate(false);
}

bool KcPlayout::getDevice(int index, QString& name, QString& id)
{
    return readDevice(index, name, id);
}

// The SDK's answer refreshes the remembered id; when the SDK gives none, the last known id is
// returned.
QString KcPlayout::getCurrentDevice()
{
    if (m_sdkDevices) {
        char id[kcrtc::kMaxDeviceIdLength] = {};
        if (m_sdkDevices->getPlaybackDevice(id) == 0)
            m_currentId = QString::fromUtf8(id);
    }
    return m_currentId;
}

bool KcPlayout::selectDevice(const QString& id)
{
    return currentEngine()->setAudioDeviceId(id);
}

// A result of 0 means either volume zero or that the SDK gave no answer.
int KcPlayout::getVolume()
{
    int volume = 0;
    if (!m_sdkDevices || m_sdkDevices->getPlaybackDeviceVolume(&volume) != 0)
        return 0;
    return fromSdkVolume(volume);
}

bool KcPlayout::setVolume(const int& volume)
{
    return m_sdkDevices && m_sdkDevices->setPlaybackDeviceVolume(toSdkVolume(volume)) == 0;
}

void KcPlayout::startTest(const QString& audioFile, const bool& start)
{
    m_testing = start;
    if (start) {
        m_testFile = audioFile;
        if (m_sdkDevices)
            m_sdkDevices->startPlaybackDeviceTest(audioFile.toUtf8().constData());
        return;
    }
    if (m_sdkDevices)
        m_sdkDevices->stopPlaybackDeviceTest();
    // A microphone test in progress is started over once the playback test has ended. stopTest, in
    // contrast, leaves the microphone alone.
    if (KcAudioinput* microphone = m_devices ? m_devices->existingAudioinput() : nullptr) {
        if (microphone->isTesting())
            microphone->restartTest();
    }
}

int KcPlayout::stopTest()
{
    const int result = m_sdkDevices ? m_sdkDevices->stopPlaybackDeviceTest() : -1;
    m_testing = false;
    return result;
}

bool KcPlayout::isTesting()
{
    return m_testing;
}

bool KcPlayout::isMuted()
{
    bool mute = false;
    if (m_sdkDevices)
        m_sdkDevices->getPlaybackDeviceMute(&mute);
    return mute;
}

void KcPlayout::setMute(const bool& mute)
{
    if (m_sdkDevices)
        m_sdkDevices->setPlaybackDeviceMute(mute);
}

void KcPlayout::refreshDevices()
{
    enumerate(false);
}

// Does nothing and returns -1 unless a test is marked as running. The remembered device is
// selected before the sound starts again.
int KcPlayout::restartTest()
{
    if (!m_testing)
        return -1;
    selectDevice(m_currentId);
    return m_sdkDevices ? m_sdkDevices->startPlaybackDeviceTest(m_testFile.toUtf8().constData()) : -1;
}

// The id is remembered before the SDK is asked. 1 means the SDK took the device, 0 that it refused
// or that there is no device manager.
int KcPlayout::setDevice(const QString& id)
{
    m_currentId = id;
    if (!m_sdkDevices)
        return 0;
    return m_sdkDevices->setPlaybackDevice(id.toUtf8().constData()) == 0 ? 1 : 0;
}
