/*
 * Translates engine calls into commands for the companion device. A call packs its arguments into
 * a JSON object, send wraps it in an event message, and the link given to setAndroidDevManager
 * carries it away. Nothing waits for an answer, so return values are constants that tell neither
 * whether the device obeyed nor whether a link was set. The link is the only state, which means
 * that a command's effect can't be read back from this object.
 */
#include "kcengineforandroid.h"

#include "kcengineconstants.h"
#include "kceventmessage.h"

#include <iexternalvideosource.h>
#include <ikcandroiddevmanager.h>

#include <QCoreApplication>
#include <QUrl>
#include <QVariant>

using namespace KcEngineConstants;

// Without a link the command is dropped and not repeated once a link arrives, so
// setAndroidDevManager has to come before the first command that matters.
void KcEngineForAndroid::send(const char* command)
{
    if (m_link)
        m_link->sendMessage(kcEventMessage(QLatin1String(command)));
}

// The keys in property are part of the message format, odd spellings such as "roomid" and
// "sourceinfo" included; renaming one changes what the device receives.
void KcEngineForAndroid::send(const char* command, const QJsonObject& property)
{
    if (m_link)
        m_link->sendMessage(kcEventMessage(QLatin1String(command), property));
}

// The host is read anew on each call, so a changed property counts from the next command on. An
// unset or empty property falls back to the default host, as does a missing application object.
QString KcEngineForAndroid::recordedBroadcastUrl()
{
    QString host = qApp ? QCoreApplication::instance()->property(kPropRecordedBroadcastHost).toString() : QString();
    if (host.isEmpty())
        host = QLatin1String(kDefaultRecordedBroadcastHost);
    QUrl url;
    url.setScheme(QStringLiteral("rtsp"));
    url.setHost(host);
    url.setPort(kRecordedBroadcastPort);
    // The path constant has to keep its leading slash: with a host set, QUrl treats a path without
    // one as invalid and toString would return an empty string.
    url.setPath(QLatin1String(kRecordedBroadcastPath));
    return url.toString();
}

kcrtc::IRtcEngine* KcEngineForAndroid::getRtcEngine() { return nullptr; }
QObject* KcEngineForAndroid::getObject() { return this; }
int KcEngineForAndroid::setEngineOption(const int&, const int&, const int&, const int&) { return 0; }

// Sends the bare profile number; width, height and rate are not looked up here.
int KcEngineForAndroid::setVideoProfile(const int& profile)
{
    send(kCmdSetVideoProfile, {{"videoProfile", profile}});
    return 0;
}

bool KcEngineForAndroid::isHD() { return true; }
int KcEngineForAndroid::enableVideo(const bool&) { return 0; }
int KcEngineForAndroid::setLocalVideoCapture(const bool&) { return 0; }
int KcEngineForAndroid::setAudioDevicesEnabled(const bool&) { return 0; }

int KcEngineForAndroid::setClientRole(bool isBroadcaster)
{
    send(kCmdSetRole, {{"isBroadcaster", isBroadcaster}});
    return 0;
}

void KcEngineForAndroid::initialize() {}
int KcEngineForAndroid::setLocalRender(const bool&) { return 0; }
int KcEngineForAndroid::stopPreview() { return 0; }
int KcEngineForAndroid::setEventHandler(IKcEventHandler*) { return 0; }

int KcEngineForAndroid::setAndroidDevManager(IKcAndroidDevManager* link)
{
    m_link = link;
    return 0;
}

int KcEngineForAndroid::setDeviceManager(IKcDeviceManger*) { return 0; }
bool KcEngineForAndroid::setupLocalView(WId) { return false; }
bool KcEngineForAndroid::setupRemoteView(WId, const unsigned&) { return false; }
bool KcEngineForAndroid::startPreview() { return false; }

// Only the room and the uid travel; the info text is left out of the command.
int KcEngineForAndroid::joinChannel(const QString& channel, const int& uid, const QString&)
{
    send(kCmdJoinRoom, {{"roomid", channel}, {"uid", uid}});
    return 0;
}

// Names no room, so the command refers to whichever one the device is in.
int KcEngineForAndroid::leaveChannel()
{
    send(kCmdExitRoom);
    return 0;
}

bool KcEngineForAndroid::sendStreamMessage(const QString&) { return true; }
bool KcEngineForAndroid::enableAudio(const bool&) { return true; }
bool KcEngineForAndroid::startScreenShare(const QString&, const int&, const int&, int, int, const QRect&, const bool&, int)
{
    return true;
}
int KcEngineForAndroid::stopScreenShare(const bool&) { return 1; }

int KcEngineForAndroid::muteLocalAudio(bool mute)
{
    send(kCmdMuteAudio, {{"isLocal", true}, {"isMute", mute}});
    return 0;
}

int KcEngineForAndroid::muteAllRemoteAudio(bool) { return 0; }
int KcEngineForAndroid::muteRemoteAudio(const unsigned&, bool) { return 0; }

// Shares its command with muteRemoteVideo. The isLocal flag tells the two apart, and the uid is
// present only when it is false.
int KcEngineForAndroid::muteLocalVideo(bool mute)
{
    send(kCmdMuteVideo, {{"isLocal", true}, {"isMute", mute}});
    return 0;
}

int KcEngineForAndroid::muteAllRemoteVideo(bool) { return 0; }

// QJsonValue has no constructor for unsigned, and a cast to int would spoil large ids: 4294967295
// would turn into -1, while a double keeps it exact.
int KcEngineForAndroid::muteRemoteVideo(const unsigned& uid, bool mute)
{
    send(kCmdMuteVideo, {{"isLocal", false}, {"uid", double(uid)}, {"isMute", mute}});
    return 0;
}

int KcEngineForAndroid::setRemoteVideoStreamType(const unsigned&, int) { return 0; }
int KcEngineForAndroid::setLowStreamParameter(int) { return 0; }
int KcEngineForAndroid::setRenderMode(const int&, const bool&, const unsigned&) { return 0; }
int KcEngineForAndroid::setCameraIndex(const bool&, const int&) { return 0; }
int KcEngineForAndroid::registerVideoFrameObserver() { return 0; }
int KcEngineForAndroid::unregisterVideoFrameObserver() { return 0; }
int KcEngineForAndroid::prepareScreenShareSession(const bool&) { return 0; }
int KcEngineForAndroid::startScreenCapture(const int&, const int&, const int&, const bool&) { return 0; }

// Captures no desktop here. It switches the device's video source to the recorded-broadcast
// scenario, using the same command as switchVideoSource with a fixed type and the stream address
// built above.
int KcEngineForAndroid::startDesktopCapture(const bool&)
{
    send(kCmdSwitchVideoSource,
         {{"type", QLatin1String(kScenarioRecordedBroadcast)}, {"sourceinfo", recordedBroadcastUrl()}});
    return 0;
}

int KcEngineForAndroid::stopScreenCapture() { return 0; }

// The device gets the push address alone; both uids are ignored.
int KcEngineForAndroid::startLivePush(const QString& url, const int&, const int&)
{
    send(kCmdPushLiving, {{"url", url}});
    return 0;
}

int KcEngineForAndroid::setLoopbackRecording(const bool&) { return 0; }
void KcEngineForAndroid::release() {}

// Answers 1 where most commands here answer 0, as switchVideoSource does too; a caller must not
// test both kinds in the same way.
int KcEngineForAndroid::userInteractive(const int& uid, bool start)
{
    send(kCmdUserInteractive, {{"uid", uid}, {"isStart", start}});
    return 1;
}

// Only asks the question. The empty object returned at once means that the request was issued, not
// that the device has no camera; the audio and microphone queries below work alike.
QJsonObject KcEngineForAndroid::getVideoDeviceInfo()
{
    send(kCmdGetVideoDeviceInfo);
    return {};
}

QJsonObject KcEngineForAndroid::getAudioDeviceInfo()
{
    send(kCmdGetAudioDeviceInfo);
    return {};
}

QJsonObject KcEngineForAndroid::getMicDeviceInfo()
{
    send(kCmdGetMicDeviceInfo);
    return {};
}

int KcEngineForAndroid::switchVideoSource(const QString& sourceInfo, const QString& type)
{
    send(kCmdSwitchVideoSource, {{"type", type}, {"sourceinfo", sourceInfo}});
    return 1;
}

// True is returned even when no link is set, so it doesn't confirm that the device knows this id
// or has switched to it.
bool KcEngineForAndroid::setAudioDeviceId(const QString& id)
{
    send(kCmdSetAudioDeviceId, {{"deviceid", id}});
    return true;
}

bool KcEngineForAndroid::setMicDeviceId(const QString& id)
{
    send(kCmdSetMicDeviceId, {{"deviceid", id}});
    return true;
}

// The volume goes out as given, with no clamping to a range.
bool KcEngineForAndroid::setMicVolume(const int& volume)
{
    send(kCmdSetMicVolume, {{"volume", volume}});
    return true;
}

bool KcEngineForAndroid::setChannelProfile() { return true; }

// Deletes the source at once because no later call here would use or free it. A null source is
// harmless, as delete ignores it, and the mode plays no part.
bool KcEngineForAndroid::setExternalVideoSource(int, kcrtc::IExternalVideoSource* source)
{
    delete source; // handed over, but this engine runs no media
    return true;
}
