/*
 * Lists and selects cameras through the SDK's video device manager and keeps the list last
 * enumerated, to which indexes refer. The constructor takes the manager from the current engine
 * and fills the list; refreshDevices replaces it. Mute, profile, network and local user calls go
 * to the classroom manager and give a neutral answer while there is none. RTSP addresses are
 * probed by opening and closing them with FFmpeg.
 */
#include "kccamera.h"

#include "kccurrentengine.h"
#include "kcenginefactory.h"
#include "kcenginelog.h"
#include "kcrtspinput.h"

#include <idevicemanagers.h>
#include <ikcclassroommanager.h>
#include <ikcengine.h>
#include <irtcengine.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// FFmpeg calls an interrupt callback during blocking operations, and 0 lets them go on. Ending a
// probe early is therefore left to the timeout passed to KcRtspInput::open.
int neverInterrupt(void*)
{
    return 0;
}

// May be null, so callers in this class test the result before using it.
IKcClassRoomManager* classroom()
{
    return KcEngineFactory::classroomManager();
}

} // namespace

KcCamera::KcCamera()
{
    IKcEngine* engine = currentEngine();
    kcrtc::IRtcEngine* sdk = engine->getRtcEngine();
    engine->enableVideo(true);
    void* inter = nullptr;
    if (sdk && sdk->queryInterface(kcrtc::InterfaceVideoDeviceManager, &inter) == 0)
        m_sdkDevices = static_cast<kcrtc::IVideoDeviceManager*>(inter);
    enumerate();
}

KcCamera::~KcCamera()
{
    if (m_collection)
        m_collection->release();
    if (m_sdkDevices)
        m_sdkDevices->release();
}

void KcCamera::enumerate()
{
    // The old list is released first. Without a device manager m_collection stays null, and
    // getDeviceCount then answers 0.
    if (m_collection) {
        m_collection->release();
        m_collection = nullptr;
    }
    if (m_sdkDevices)
        m_collection = m_sdkDevices->enumerateVideoDevices();
}

int KcCamera::getDeviceCount()
{
    return m_collection ? m_collection->getCount() : 0;
}

bool KcCamera::getDevice(int index, QString& name, QString& id)
{
    if (!m_collection)
        return false;
    char nameBuffer[kcrtc::kMaxDeviceIdLength] = {};
    char idBuffer[kcrtc::kMaxDeviceIdLength] = {};
    if (m_collection->getDevice(index, nameBuffer, idBuffer) != 0)
        return false;
    name = QString::fromUtf8(nameBuffer);
    id = QString::fromUtf8(idBuffer);
    return true;
}

int KcCamera::getDeviceIndex(const QString& id, QString& name, int& index)
{
    // The result is 0 whether or not the id is found. index is written only on a match, so the
    // caller should preset it to a value such as -1 to tell the cases apart.
    const int count = getDeviceCount();
    for (int i = 0; i < count; ++i) {
        QString entryId;
        if (!getDevice(i, name, entryId))
            continue;
        if (entryId == id) {
            index = i;
            break;
        }
    }
    return 0;
}

QString KcCamera::getCurrentDevice()
{
    if (!m_sdkDevices)
        return {};
    // Zeroed, so a query that writes nothing reads as an empty id.
    char id[kcrtc::kMaxDeviceIdLength] = {};
    m_sdkDevices->getDevice(id);
    return QString::fromUtf8(id);
}

int KcCamera::setHD(const bool& hd)
{
    IKcClassRoomManager* manager = classroom();
    return manager ? manager->setVideoProfile(hd ? 60 : 50) : -1;
}

QObject* KcCamera::getObject()
{
    return this;
}

bool KcCamera::isVideoMuted()
{
    return m_videoMuted;
}

int KcCamera::setVideoMute(const bool& mute)
{
    // Remembered even when there is no classroom manager to apply it and the call returns -1;
    // isVideoMuted reports this request.
    m_videoMuted = mute;
    IKcClassRoomManager* manager = classroom();
    return manager ? manager->setLocalVideoMute(mute) : -1;
}

IKcUser* KcCamera::getLocalUser()
{
    IKcClassRoomManager* manager = classroom();
    return manager ? manager->getLocalUser() : nullptr;
}

bool KcCamera::setPreviewWindow(WId view)
{
    m_previewWindow = view;
    return currentEngine()->setupLocalView(view);
}

int KcCamera::testRtspUrl(const QString& url)
{
    if (url.isEmpty())
        return -1;
    AVFormatContext* context = nullptr;
    // Only a result of 0 leaves an open context to close; other results are handed to the caller
    // as they are.
    const int result = KcRtspInput::open(&context, url, KcRtspInput::probeTimeoutUs(), &neverInterrupt, this);
    if (result == 0)
        avformat_close_input(&context); // also frees the context
    return result;
}

int KcCamera::getDeviceMap(QMap<QString, int>& map)
{
    const int count = getDeviceCount();
    for (int i = 0; i < count; ++i) {
        QString name, id;
        // Unreadable entries are skipped but still use up their index: if entry 1 of 3 fails, the
        // map holds 0 and 2. Entries already in the map stay, and a repeated id keeps the last
        // index.
        if (getDevice(i, name, id))
            map[id] = i;
    }
    return 0;
}

void KcCamera::switchVideoSource(const QString& sourceInfo, const QString& type)
{
    currentEngine()->switchVideoSource(sourceInfo, type);
}

int KcCamera::refreshDevices()
{
    enumerate();
    const int count = getDeviceCount();
    // The result has two meanings: a positive value is the number of cameras, otherwise it is what
    // enableVideo(true) returned.
    if (count > 0)
        return count;
    // No camera left: restarting video lets the SDK drop the one that went.
    IKcClassRoomManager* manager = classroom();
    IKcEngine* engine = manager ? manager->getCurrentEngine() : currentEngine();
    engine->enableVideo(false);
    return engine->enableVideo(true);
}

void KcCamera::setNetworkState(const bool& online)
{
    if (IKcClassRoomManager* manager = classroom())
        manager->setNetworkState(online);
}

bool KcCamera::isInClassRoom()
{
    IKcClassRoomManager* manager = classroom();
    return manager && manager->isInClassRoom();
}

WId KcCamera::getPreviewWindow()
{
    return m_previewWindow;
}

int KcCamera::setDevice(const QString& id)
{
    // Unlike the microphone's setDevice, this passes the SDK's own result on, with -1 for a
    // missing device manager.
    if (!m_sdkDevices)
        return -1;
    return m_sdkDevices->setDevice(id.toUtf8().constData());
}
