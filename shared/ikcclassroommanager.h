#pragma once

#include <QJsonObject>
#include <QMap>
#include <QtPlugin>

class QObject;
class IKcAndroidDevManager;
class IKcDeviceManger;
class IKcEngine;
class IKcEventHandler;
class IKcUser;
class IKcConfigManager;
class IKcVideoSourceManager;
class IKcSettingManager;
struct VideoFrame;

// The engine's front door for one lesson: joins and leaves the course's real-time channel,
// keeps the course's users and forwards classroom event messages to the event handler.
// Operations named signal* are Qt signals of the implementing object (getObject()); it also
// emits signalUserJoined(IKcUser*) and signalSignalInfo(QJsonObject).
class IKcClassRoomManager
{
public:
    virtual QObject* getObject() = 0;
    virtual int setAndroidDevManager(IKcAndroidDevManager* manager) = 0;
    virtual int setDeviceManager(IKcDeviceManger* manager) = 0;
    virtual IKcEngine* getEngine() = 0;
    // The course record of the last join.
    virtual QJsonObject getClassRoomInfo() = 0;
    virtual int setEventHandler(IKcEventHandler* handler) = 0;
    // Gated: while a change is settling the value waits as the pending profile and -1 returns.
    virtual int setVideoProfile(const int& profile) = 0;
    virtual int setEngineOption(const int& option1, const int& option2, const int& option3,
                                const int& option4) = 0;
    virtual bool isHD() = 0;
    virtual int joinClassRoomAsSpeaker(const QJsonObject& course) = 0;
    virtual int joinClassRoom(const QJsonObject& course) = 0;
    virtual int leaveClassRoom() = 0;
    virtual IKcUser* addUser(const QJsonObject& record, const bool& present, const bool& isLocal) = 0;
    virtual QMap<unsigned, IKcUser*> getUsers() = 0;
    virtual IKcUser* getUser(const unsigned& uid) = 0;
    virtual IKcUser* getLocalUser() = 0;
    virtual bool isSpeakerUser(const int& uid) = 0;
    virtual bool shareScreen(const bool& start) = 0;
    // The first three values are handed to the engine unchanged.
    virtual int startScreenCapture(const int& window, const int& captureFreq, const int& bitrate,
                                   const bool& hd) = 0;
    virtual int stopScreenShare(const bool& broadcast) = 0;
    // uid -1 is the local user; a uid without a user drops the frame.
    virtual void deliverVideoFrame(int uid, const VideoFrame* frame, const bool* isNormalData) = 0;
    virtual int sendMessage(const QJsonObject& message) = 0;
    virtual int setClientRole(const bool& isBroadcaster) = 0;
    virtual int setSignalInfo(const QJsonObject& info) = 0;
    // Only while "courseid" is "null": deletes every user.
    virtual int clearUsers() = 0;
    virtual void setInteractiveUid(int uid) = 0;
    virtual int getInteractiveUid() = 0;
    virtual void setConfigManager(IKcConfigManager* manager) = 0;
    virtual bool isInClassRoom() = 0;
    virtual int setLocalVideoMute(const bool& mute) = 0;
    virtual bool setNetworkState(const bool& online) = 0;
    virtual bool setLoopbackRecording(bool enable) = 0;
    virtual bool isLoopbackRecording() = 0;
    virtual void signalFunctionResultCallbackEx(int functionType, int result) = 0;
    virtual void signalFunctionResultCallback(QJsonObject info) = 0;
    virtual void setEnableVideoProfile(bool enable) = 0;
    virtual void signalOnJoinChannelSuccess() = 0;
    virtual IKcVideoSourceManager* getVideoSourceManager() = 0;
    virtual IKcEngine* getCurrentEngine() = 0;
    virtual IKcSettingManager* getSettingManager() = 0;
    virtual void rotateVisualizer(const int& rotation) = 0;
    virtual void signalonVideoStopped() = 0;

protected:
    ~IKcClassRoomManager() = default;
};

#define IKcClassRoomManager_iid "com.zqt.PlexRoom.IKcClassRoomManger/1.0"
Q_DECLARE_INTERFACE(IKcClassRoomManager, IKcClassRoomManager_iid)
