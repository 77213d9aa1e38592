/*
 * Declares the object that holds one lesson's state: the course record, the users, the engines and
 * the video-source managers. Callers use the IKcClassRoomManager interface and get plain pointers,
 * while the class itself keeps each user through a shared pointer in a map keyed by uid. Engines
 * and source managers are plain pointers filed under string keys, each with a separate pointer for
 * the one in use. The pointer to the source manager in use is atomic because another thread reads
 * it.
 */
#pragma once

#include "kcengine_global.h"

#include <ikcclassroommanager.h>
#include <ikcuser.h>

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>

// Forward declarations are enough, since the header holds pointers to these types. A shared_ptr
// member may name an incomplete type; the full KcUser is needed where one is made from a raw
// pointer.
class KcUser;
class KcVideoProfileGate;
class IKcVideoSourceData;

// The engine's front door for one lesson: fills the users from the course record, joins and
// leaves the course's channel through the current engine, selects the SDK or the companion-device
// engine, relays the SDK's pictures to the users, forwards event messages to the event handler
// and gates video-profile changes. One per process (KcEngineFactory).
class KCENGINE_EXPORT KcClassRoomManager : public QObject, public IKcClassRoomManager
{
    Q_OBJECT
    Q_INTERFACES(IKcClassRoomManager)

public:
    explicit KcClassRoomManager(QObject* parent = nullptr);
    ~KcClassRoomManager() override;

    QObject* getObject() override;
    int setAndroidDevManager(IKcAndroidDevManager* manager) override;
    int setDeviceManager(IKcDeviceManger* manager) override;
    IKcEngine* getEngine() override;
    QJsonObject getClassRoomInfo() override;
    int setEventHandler(IKcEventHandler* handler) override;
    int setVideoProfile(const int& profile) override;
    int setEngineOption(const int& option1, const int& option2, const int& option3, const int& option4) override;
    bool isHD() override;
    int joinClassRoomAsSpeaker(const QJsonObject& course) override;
    int joinClassRoom(const QJsonObject& course) override;
    int leaveClassRoom() override;
    IKcUser* addUser(const QJsonObject& record, const bool& present, const bool& isLocal) override;
    // The returned map is a copy with bare pointers. It holds no share in the users, so it must
    // not be kept beyond their removal from m_users.
    QMap<unsigned, IKcUser*> getUsers() override;
    IKcUser* getUser(const unsigned& uid) override;
    IKcUser* getLocalUser() override;
    bool isSpeakerUser(const int& uid) override;
    bool shareScreen(const bool& start) override;
    int startScreenCapture(const int& window, const int& captureFreq, const int& bitrate, const bool& hd) override;
    int stopScreenShare(const bool& broadcast) override;
    void deliverVideoFrame(int uid, const VideoFrame* frame, const bool* isNormalData) override;
    int sendMessage(const QJsonObject& message) override;
    int setClientRole(const bool& isBroadcaster) override;
    int setSignalInfo(const QJsonObject& info) override;
    int clearUsers() override;
    void setInteractiveUid(int uid) override;
    int getInteractiveUid() override;
    void setConfigManager(IKcConfigManager* manager) override;
    bool isInClassRoom() override;
    int setLocalVideoMute(const bool& mute) override;
    bool setNetworkState(const bool& online) override;
    bool setLoopbackRecording(bool enable) override;
    bool isLoopbackRecording() override;
    IKcVideoSourceManager* getVideoSourceManager() override;
    IKcEngine* getCurrentEngine() override;
    IKcSettingManager* getSettingManager() override;
    void rotateVisualizer(const int& rotation) override;

    // The profile gate (its delays can be shortened by tests).
    KcVideoProfileGate* profileGate() const { return m_profileGate; }

signals:
    void signalonVideoStopped() override;
    void signalOnJoinChannelSuccess() override;
    void signalUserJoined(IKcUser* pIKcUser);
    void signalSignalInfo(QJsonObject info);
    void signalFunctionResultCallback(QJsonObject info) override;
    void signalFunctionResultCallbackEx(int functionType, int result) override;

public slots:
    void setEnableVideoProfile(bool enable) override;

private slots:
    void slotOnJoinChannelSuccess();
    void slotAndroidDeviceStatusChanged(bool androidConnected);

private:
    using UserRef = std::shared_ptr<KcUser>;

    // A raw KcUser may be wrapped once only: a second shared_ptr made from the same pointer would
    // count separately and destroy the user twice.
    UserRef makeUser(KcUser* user);
    void selectEngine(const QString& key);
    void selectSourceManager(const QString& key);
    void selectEngineForLink();
    void enterClassRoomChannel(const QString& channel, int uid);
    unsigned localUid() const;

    // Copying a UserRef out keeps that user alive even after its entry is removed. Keys are
    // unsigned, so an int uid of -1 would look up 4294967295.
    QMap<unsigned, UserRef> m_users;
    QJsonObject m_course;
    // Mutable so that const methods can lock it too. It is not recursive: a method that holds it
    // must not call another that locks it.
    mutable QMutex m_usersLock;
    int m_interactiveUid = -1;
    KcVideoProfileGate* m_profileGate = nullptr;
    IKcAndroidDevManager* m_androidLink = nullptr;
    IKcDeviceManger* m_deviceManager = nullptr;
    IKcEventHandler* m_eventSink = nullptr;
    bool m_inClassRoom = false;
    bool m_loopbackRecording = false;
    bool m_online = true;
    std::atomic<IKcVideoSourceManager*> m_currentSourceManager {nullptr}; // read by the SDK's capture thread
    IKcVideoSourceManager* m_muteManager = nullptr;
    IKcVideoSourceManager* m_baseSourceManager = nullptr;
    IKcVideoSourceData* m_sourceData = nullptr;
    IKcSettingManager* m_settingManager = nullptr;
    // Separate from the process-wide pointer behind currentEngine(); assigning one does not change
    // the other.
    IKcEngine* m_currentEngine = nullptr;
    // Removing an entry does not delete its engine. Look up with value(), as operator[] on a
    // missing key inserts a null entry.
    QMap<QString, IKcEngine*> m_engines;
    QMap<QString, IKcVideoSourceManager*> m_sourceManagers;
};
