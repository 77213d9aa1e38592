/*
 * Carries each SDK callback to whichever part of the program handles it. Channel events become
 * event messages and reach the sink through withSink, under the same lock that setEventHandler
 * takes. Statistics, volume, device changes and the local picture size go to the classroom or
 * device manager instead, looked up through KcEngineFactory on each call. Nothing is queued for
 * later: a report that arrives before its sink or manager exists is dropped.
 */
#include "kcengineeventhandler.h"

#include "kcapppropertymirror.h"
#include "kcengineconstants.h"
#include "kcenginefactory.h"
#include "kcenginelog.h"
#include "kceventmessage.h"

#include <ikcclassroommanager.h>
#include <ikcdevicemanger.h>
#include <ikceventhandler.h>
#include <ikcvideosourcemanager.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QMetaObject>
#include <QVariant>

using namespace KcEngineConstants;

namespace {

// An unset property and a missing application object both read as an empty string, so the
// announcement keeps its keys either way.
QString appText(const char* name)
{
    return qApp ? QCoreApplication::instance()->property(name).toString() : QString();
}

} // namespace

// A null sink switches delivery off; events that arrive meanwhile are lost, not kept for the next
// sink.
void KcEngineEventHandler::setEventHandler(IKcEventHandler* sink)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkLock);
    m_eventSink = sink;
}

// The lock stays held while use runs, not only while the pointer is read; that is what makes
// setEventHandler wait for a running callback. A sink must therefore not wait for another thread
// that is itself inside setEventHandler, or neither would go on.
template <typename Use>
void KcEngineEventHandler::withSink(Use&& use)
{
    std::lock_guard<std::recursive_mutex> lock(m_sinkLock);
    if (m_eventSink)
        use(m_eventSink);
}

void KcEngineEventHandler::onJoinChannelSuccess(const char*, kcrtc::UserId, int)
{
    withSink([](IKcEventHandler* sink) { sink->dispatchEvent(kcEventMessage(QLatin1String(kLocalUserJoinRoom))); });
}

// Goes out through sendEvent, whereas the other events here use dispatchEvent. The announcement is
// built inside the lambda, so without a sink no properties are read.
void KcEngineEventHandler::onRejoinChannelSuccess(const char*, kcrtc::UserId, int)
{
    withSink([](IKcEventHandler* sink) {
        sink->sendEvent(kcEventMessage(QLatin1String(kUserJoined), ownAnnouncement()));
    });
}

// The five text and id entries are present in every announcement, but videoSourceList is added
// only when the classroom manager exists and has a source manager. Readers must treat that key as
// optional.
QJsonObject KcEngineEventHandler::ownAnnouncement()
{
    QJsonObject property {
        {"uid", KcAppPropertyMirror::uid()},
        {"defaultSchoolName", appText(kPropSchoolName)},
        {"defaultClassRoomName", appText(kPropClassRoomName)},
        {"realname", appText(kPropRealName)},
        {"mobile", appText(kPropMobile)},
    };
    IKcClassRoomManager* manager = KcEngineFactory::classroomManager();
    IKcVideoSourceManager* sources = manager ? manager->getVideoSourceManager() : nullptr;
    if (sources) {
        property.insert(QStringLiteral("videoSourceList"),
                        QJsonObject {{"list", QJsonArray::fromStringList(sources->getScenarioList())},
                                     {"curSource", sources->getCurrentScenario()}});
    }
    return property;
}

void KcEngineEventHandler::onLeaveChannel(const kcrtc::RtcStats&)
{
    withSink([](IKcEventHandler* sink) { sink->dispatchEvent(kcEventMessage(QLatin1String(kLocalUserLeaveRoom))); });
}

void KcEngineEventHandler::onUserJoined(kcrtc::UserId uid, int)
{
    withSink([uid](IKcEventHandler* sink) {
        sink->dispatchEvent(kcEventMessage(QLatin1String(kRemoteUserJoinRoom), {{"uid", double(uid)}}));
    });
}

void KcEngineEventHandler::onUserOffline(kcrtc::UserId uid, kcrtc::UserOfflineReason reason)
{
    // A normal leave is announced by the leaving classroom itself; only a dropped one is reported.
    if (reason != kcrtc::UserOfflineDropped)
        return;
    withSink([uid](IKcEventHandler* sink) {
        sink->dispatchEvent(kcEventMessage(QLatin1String(kUserLeaved), {{"uid", double(uid)}}));
    });
}

// Feeds the classroom manager rather than the sink. The casts to double settle which QJsonValue
// constructor is taken whatever integer type the SDK uses, and a double holds whole numbers
// exactly up to 2^53.
void KcEngineEventHandler::onRtcStats(const kcrtc::RtcStats& stats)
{
    IKcClassRoomManager* manager = KcEngineFactory::classroomManager();
    if (!manager)
        return;
    manager->setSignalInfo(QJsonObject {
        {"duration", double(stats.duration)},
        {"txBytes", double(stats.txBytes)},
        {"rxBytes", double(stats.rxBytes)},
        {"txKBitRate", stats.txKBitRate},
        {"rxKBitRate", stats.rxKBitRate},
        {"rxAudioKBitRate", stats.rxAudioKBitRate},
        {"txAudioKBitRate", stats.txAudioKBitRate},
        {"rxVideoKBitRate", stats.rxVideoKBitRate},
        {"txVideoKBitRate", stats.txVideoKBitRate},
    });
}

void KcEngineEventHandler::onNetworkQuality(kcrtc::UserId uid, int txQuality, int rxQuality)
{
    withSink([&](IKcEventHandler* sink) {
        sink->dispatchEvent(kcEventMessage(QLatin1String(kNetworkQuality),
                                           {{"uid", double(uid)}, {"txQuality", txQuality}, {"rxQuality", rxQuality}}));
    });
}

void KcEngineEventHandler::onAudioVolumeIndication(const kcrtc::AudioVolumeInfo*, unsigned, int totalVolume)
{
    // Integer division makes this a threshold on near silence: 2 gives 200 / 256 = 0 and is
    // dropped, 3 gives 300 / 256 = 1 and passes. The percentage serves only the test; the device
    // manager receives the raw value.
    if (totalVolume * 100 / 256 <= 0)
        return;
    if (IKcDeviceManger* devices = KcEngineFactory::deviceManager())
        devices->notifyVolume(totalVolume);
}

// A null device id is passed on as an empty string; type and state keep the SDK's numbers.
void KcEngineEventHandler::onAudioDeviceStateChanged(const char* deviceId, int deviceType, int deviceState)
{
    if (IKcDeviceManger* devices = KcEngineFactory::deviceManager())
        devices->notifyAudioDeviceStateChanged(QString::fromUtf8(deviceId ? deviceId : ""), deviceType, deviceState);
}

// Uid 0 is the local picture, and only its size change may reopen the profile gate; a remote
// user's change says nothing about the profile set here. The slot is found by name at run time, so
// renaming setEnableVideoProfile or changing its single bool argument breaks this call without a
// compile error.
void KcEngineEventHandler::onVideoSizeChanged(kcrtc::UserId uid, int, int, int)
{
    if (uid != 0)
        return;
    IKcClassRoomManager* manager = KcEngineFactory::classroomManager();
    if (!manager)
        return;
    // Queued into the GUI thread: the profile gate lives there.
    QMetaObject::invokeMethod(manager->getObject(), "setEnableVideoProfile", Qt::AutoConnection, Q_ARG(bool, true));
}
