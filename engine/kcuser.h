#pragma once

#include "kcengine_global.h"
#include "kcframepool.h"

#include <ikcuser.h>
#include <kcframeref.h>

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <memory>

class IKcClassRoomManager;

// One participant of the lesson: record, role, status, mute and hand-up state, network quality
// and video sources; turns the participant's decoded pictures into frame signals for the video
// tiles, and the operations on another classroom into event messages for it.
class KCENGINE_EXPORT KcUser : public QObject, public IKcUser
{
    Q_OBJECT
    Q_INTERFACES(IKcUser)

public:
    // The local classroom, made on demand from its uid; its buffer exists from the start.
    KcUser(int uid, IKcClassRoomManager* manager, QObject* parent = nullptr);
    // A participant from a user record (the classroom manager's addUser).
    KcUser(const QJsonObject& record, int role, bool present, bool isLocal, IKcClassRoomManager* manager,
           QObject* parent = nullptr);
    ~KcUser() override;

    QObject* getObject() override;
    void setUserInfo(const QJsonObject& record) override;
    QJsonObject getUserInfo() override;
    int getRole() override;
    int setRole(const int& role) override;
    void setNetworkQuality(const NetworkQuality& quality) override;
    NetworkQuality getNetworkQuality() override;
    QString getName() override;
    int getUid() override;
    UserStatus getStatus() override;
    void setStatus(const UserStatus& status) override;
    bool setupVideoView(WId view) override;
    int setHandup(bool up) override;
    bool isHandup() override;
    int switchRole(const int& role) override;
    int isAudience() override;
    int sendMessage(const QJsonObject& message) override;
    bool muteAudio(const bool& mute) override;
    bool muteVideo(const bool& mute) override;
    bool isVideoMuted() override;
    bool isAudioMuted() override;
    bool setHighVideoStream(const bool& high) override;
    void receiveVideoFrame(const VideoFrame* frame, const bool& isNormalData) override;
    int setSignalInfo(const QJsonObject& info) override;
    void setInteractive(bool start) override;
    int setVideoSourceList(const QStringList& list) override;
    int switchVideoSource(const QString& source, bool apply) override;
    QStringList getVideoSourceList() override;
    QString getCurrentVideoSource() override;
    bool setCurrentVideoSource(const QString& source) override;
    void rotateVideo(const int& rotation) override;
    QString getPreviousVideoSource() override;

    bool isLocal() const { return m_isLocal; }
    bool isInteractive() const { return m_isInteractive; }

    // Picture delivery so far: emitted, dropped (no free buffer: the receivers are behind, or the
    // picture does not fit the buffer), and the most buffers held by receivers at once.
    struct FrameStats
    {
        quint64 emitted = 0;
        quint64 dropped = 0;
        int maxInUse = 0;
    };
    FrameStats frameStats() const;
    int framesInUse() const;

signals:
    // Emitted in this object's thread. ptr stays valid until the receivers in this thread have
    // run (direct or queued), also when the user is deleted before its queued receivers run.
    // Receivers in other threads use signalVideoFrame.
    void signlOnRecevieVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame);
    void signalUserStatus(UserStatus status);
    // Carries the new muted state (true: muted).
    void signalOnAudioMuted(bool isOpenAudio);
    void signalNetworkQuality(NetworkQuality networkQuality);
    void signalSignalInfo(QJsonObject info);
    void signalOnUserHandup(bool isHandup);
    void signalSwitchVideo(QString videoScenario);
    // The same picture, held by reference for as long as a receiver keeps it.
    void signalVideoFrame(KcFrameRef frame);

private:
    static void registerTypes();
    void emitFrame(const KcFrameRef& frame);
    QJsonObject withUid(QJsonObject property) const;

    int m_uid = 0;
    QString m_name;
    bool m_isLocal = false;
    UserStatus m_status = UserStatusActive;
    QJsonObject m_record;
    int m_role = 0;
    int m_isAudience = 0;
    std::unique_ptr<KcFramePool> m_framePool;
    bool m_firstFramePending = false;
    FrameStats m_frameStats;
    bool m_oversizeLogged = false;
    bool m_isAudioMuted = false;
    bool m_isVideoMuted = false;
    NetworkQuality m_networkQuality;
    QStringList m_videoSourceList;
    bool m_isHandup = false;
    QString m_currentVideoSource;
    QString m_previousVideoSource;
    bool m_isInteractive = false;
    IKcClassRoomManager* m_manager = nullptr;
};
