#include "kcdevicemanger.h"

#include "kcaudioinput.h"
#include "kccamera.h"
#include "kccurrentengine.h"
#include "kcplayout.h"

#include <ikcengine.h>

KcDeviceManger::KcDeviceManger(QObject* parent)
    : QObject(parent)
{
}

KcDeviceManger::~KcDeviceManger()
{
    delete m_camera;
    delete m_playout;
    delete m_audioinput;
}

IKcDeviceAudioinput* KcDeviceManger::getAudioinput()
{
    if (!m_audioinput)
        m_audioinput = new KcAudioinput(this);
    return m_audioinput;
}

IKcDevicePlayout* KcDeviceManger::getPlayout()
{
    if (!m_playout)
        m_playout = new KcPlayout(this);
    return m_playout;
}

IKcDeviceCamera* KcDeviceManger::getCamera()
{
    if (!m_camera)
        m_camera = new KcCamera();
    return m_camera;
}

QObject* KcDeviceManger::getObject()
{
    return this;
}

void KcDeviceManger::notifyVolume(const int& value)
{
    // Only the microphone test shows a level; during the speaker test it would be the test sound.
    const bool speakerTesting = m_playout && m_playout->isTesting();
    if (m_audioinput && m_audioinput->isTesting() && !speakerTesting)
        emit signalVolume(value);
}

void KcDeviceManger::notifyAudioDeviceStateChanged(const QString& id, const int& type, const int& state)
{
    // Comes on the SDK's callback thread; the audio page reads the playback list on the GUI thread,
    // so the list is replaced there, in the order the changes came.
    QMetaObject::invokeMethod(
        this,
        [this, id, type, state] {
            if (m_playout)
                m_playout->refreshDevices();
            emit signalOnAudioDeviceStateChanged(id, type, state);
        },
        Qt::QueuedConnection);
}

void KcDeviceManger::muteAllRemoteAudio(const bool& mute)
{
    currentEngine()->muteAllRemoteAudio(mute);
}

void KcDeviceManger::muteAllRemoteVideo(const bool& mute)
{
    currentEngine()->muteAllRemoteVideo(mute);
}
