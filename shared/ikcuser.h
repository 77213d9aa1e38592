#pragma once

#include "networkquality.h"
#include "userstatus.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGui/qwindowdefs.h>
#include <QtPlugin>

class QObject;
struct VideoFrame;

// One participant of the lesson as this classroom sees it (the local classroom or a remote one),
// identified by its RTC uid. Signals of getObject():
//   signlOnRecevieVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame)
//       emitted in the user's thread; ptr is valid while the receivers run (queued receivers in
//       the user's thread included), not afterwards
//   signalVideoFrame(KcFrameRef frame)  the same picture held by reference: it stays valid as
//       long as a receiver keeps the KcFrameRef; video tiles use this one
//   signalUserStatus(UserStatus), signalOnAudioMuted(bool muted), signalNetworkQuality(NetworkQuality),
//   signalSignalInfo(QJsonObject), signalOnUserHandup(bool), signalSwitchVideo(QString)
class IKcUser
{
public:
    virtual ~IKcUser() = default;
    virtual QObject* getObject() = 0;
    virtual void setUserInfo(const QJsonObject& record) = 0;
    virtual QJsonObject getUserInfo() = 0;
    virtual int getRole() = 0;
    virtual int setRole(const int& role) = 0;
    virtual void setNetworkQuality(const NetworkQuality& quality) = 0;
    virtual NetworkQuality getNetworkQuality() = 0;
    virtual QString getName() = 0;
    virtual int getUid() = 0;
    virtual UserStatus getStatus() = 0;
    virtual void setStatus(const UserStatus& status) = 0;
    virtual bool setupVideoView(WId view) = 0;
    virtual int setHandup(bool up) = 0;
    virtual bool isHandup() = 0;
    virtual int switchRole(const int& role) = 0;
    virtual int isAudience() = 0;
    virtual int sendMessage(const QJsonObject& message) = 0;
    virtual bool muteAudio(const bool& mute) = 0;
    virtual bool muteVideo(const bool& mute) = 0;
    virtual bool isVideoMuted() = 0;
    virtual bool isAudioMuted() = 0;
    virtual bool setHighVideoStream(const bool& high) = 0;
    // Called on the SDK's video threads; frame null means "no picture".
    virtual void receiveVideoFrame(const VideoFrame* frame, const bool& isNormalData) = 0;
    virtual int setSignalInfo(const QJsonObject& info) = 0;
    virtual void setInteractive(bool start) = 0;
    virtual int setVideoSourceList(const QStringList& list) = 0;
    virtual int switchVideoSource(const QString& source, bool apply) = 0;
    virtual QStringList getVideoSourceList() = 0;
    virtual QString getCurrentVideoSource() = 0;
    virtual bool setCurrentVideoSource(const QString& source) = 0;
    virtual void rotateVideo(const int& rotation) = 0;
    virtual QString getPreviousVideoSource() = 0;
};

#define IKcUser_iid "com.zqt.PlexRoom.IKcUser/1.0"
Q_DECLARE_INTERFACE(IKcUser, IKcUser_iid)
Q_DECLARE_METATYPE(IKcUser*)
