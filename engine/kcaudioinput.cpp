/*
 * Reads and changes the recording device through the SDK's audio device manager, while
 * selectDevice and the two mute setters go through the current engine. startTest keeps its
 * interval so that restartTest can repeat the test, and it alone writes the testing flag. Ending
 * the microphone's test through startTest can start the speaker's test again.
 */
#include "kcaudioinput.h"

#include "kccurrentengine.h"
#include "kcdevicemanger.h"
#include "kcplayout.h"

#include <idevicemanagers.h>
#include <ikcengine.h>
#include <irtcengine.h>
#include <irtcparameter.h>

#include <atomic>
#include <cstdio>

namespace {
// The SDK takes the indication settings once per process.
std::atomic<bool> g_volumeIndicationSet {false};
}

KcAudioinput::KcAudioinput(KcDeviceManger* devices)
    : m_devices(devices)
{
}

int KcAudioinput::getDeviceCount()
{
    return enumerate(true);
}

bool KcAudioinput::getDevice(int index, QString& name, QString& id)
{
    return readDevice(index, name, id);
}

QString KcAudioinput::getCurrentDevice()
{
    // A failed query falls back to the id last read here or given to setDevice, which is empty at
    // first.
    if (m_sdkDevices) {
        char id[kcrtc::kMaxDeviceIdLength] = {};
        if (m_sdkDevices->getRecordingDevice(id) == 0)
            m_currentId = QString::fromUtf8(id);
    }
    return m_currentId;
}

bool KcAudioinput::selectDevice(const QString& id)
{
    return currentEngine()->setMicDeviceId(id);
}

int KcAudioinput::getVolume()
{
    int volume = 0;
    // A failed read also gives 0, so 0 does not prove a silent device. The SDK counts to 255: 128
    // * 100 / 255 gives 50.
    if (!m_sdkDevices || m_sdkDevices->getRecordingDeviceVolume(&volume) != 0)
        return 0;
    return fromSdkVolume(volume);
}

bool KcAudioinput::setVolume(int volume)
{
    // A device list is fetched first if none is held. The volume is a percentage and is not
    // clamped: 40 becomes 40 * 255 / 100 = 102.
    if (!hasCollection())
        enumerate(true);
    return m_sdkDevices && m_sdkDevices->setRecordingDeviceVolume(toSdkVolume(volume)) == 0;
}

int KcAudioinput::startTest(const bool& start, const int& interval, const int& smooth)
{
    m_testing = start;
    if (start) {
        m_interval = interval;
        m_smooth = smooth;
        kcrtc::IRtcEngine* sdk = currentEngine()->getRtcEngine();
        // exchange lets only the first caller in the process through, so later tests do not send
        // their own interval and smooth. For 300 and 3 the text is {"interval":300,"smooth":3}; a
        // negative interval is written as 0.
        if (sdk && !g_volumeIndicationSet.exchange(true)) {
            void* inter = nullptr;
            if (sdk->queryInterface(kcrtc::InterfaceParameter, &inter) == 0 && inter) {
                auto* parameters = static_cast<kcrtc::IRtcParameter*>(inter);
                char text[64];
                std::snprintf(text, sizeof(text), "{\"interval\":%d,\"smooth\":%d}", interval < 0 ? 0 : interval,
                              m_smooth);
                parameters->setObject("che.audio.volume_indication", text);
                parameters->release();
            }
        }
        return m_sdkDevices ? m_sdkDevices->startRecordingDeviceTest(interval) : -1;
    }
    if (m_sdkDevices)
        m_sdkDevices->stopRecordingDeviceTest();
    // A speaker test that is still marked as running is started again once the microphone's has
    // stopped, and its result becomes the result of this call.
    if (KcPlayout* speaker = m_devices ? m_devices->existingPlayout() : nullptr) {
        if (speaker->isTesting())
            return speaker->restartTest();
    }
    return 0;
}

void KcAudioinput::stopTest()
{
    if (m_sdkDevices)
        m_sdkDevices->stopRecordingDeviceTest();
}

bool KcAudioinput::isTesting()
{
    return m_testing;
}

QObject* KcAudioinput::getObject()
{
    return this;
}

void KcAudioinput::muteAllRemoteAudio(const bool& mute)
{
    currentEngine()->muteAllRemoteAudio(mute);
}

bool KcAudioinput::isMuted()
{
    bool mute = false;
    if (m_sdkDevices)
        m_sdkDevices->getRecordingDeviceMute(&mute);
    return mute;
}

void KcAudioinput::setMute(const bool& mute)
{
    currentEngine()->muteLocalAudio(mute);
}

int KcAudioinput::restartTest()
{
    // Needs an earlier startTest(true), whose interval is reused; otherwise the answer is -1 and
    // no device is touched.
    if (!m_testing)
        return -1;
    selectDevice(m_currentId);
    return m_sdkDevices ? m_sdkDevices->startRecordingDeviceTest(m_interval) : -1;
}

int KcAudioinput::setDevice(const QString& id)
{
    m_currentId = id;
    if (!m_sdkDevices)
        return 0;
    // The SDK's 0 for success becomes 1 here; 0 means failure or no device manager.
    return m_sdkDevices->setRecordingDevice(id.toUtf8().constData()) == 0 ? 1 : 0;
}
