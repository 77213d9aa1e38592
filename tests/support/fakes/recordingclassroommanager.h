/*
 * Logs selected classroom calls under one mutex and answers queries from members that a test fills
 * through setters. The readers of the logs return copies taken under the lock, so a test can look
 * at them while another thread adds users. Joining and leaving succeed at once and emit nothing,
 * and the remaining overrides have no effect.
 */
#pragma once

#include "ikcclassroommanager.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

class IKcUser;

// Records what is asked of the classroom manager (joins, the leave, profile changes, users added
// and cleared) and answers its questions from what the test set: users by uid, the local user,
// the engine, the interactive uid, the course record of the last join and the video sources.
class RecordingClassRoomManager : public QObject, public IKcClassRoomManager
{
    Q_OBJECT
    Q_INTERFACES(IKcClassRoomManager)

public:
    // The arguments of one addUser() call, kept even when the record's uid matches no known user.
    struct AddedUser
    {
        QJsonObject record;
        bool present = false;
        bool isLocal = false;
    };

    explicit RecordingClassRoomManager(IKcVideoSourceManager* sources = nullptr)
        : m_sources(sources)
    {
    }

    QObject* getObject() override { return this; }
    int setAndroidDevManager(IKcAndroidDevManager*) override { return 0; }
    int setDeviceManager(IKcDeviceManger*) override { return 0; }
    IKcEngine* getEngine() override { return m_engine; }
    // The course of the last join or setCourse() call, whichever came later; empty before either.
    QJsonObject getClassRoomInfo() override { return m_course; }
    int setEventHandler(IKcEventHandler*) override { return 0; }
    // Each call is logged, repeats included, so a test can also count needless changes.
    int setVideoProfile(const int& profile) override
    {
        QMutexLocker locker(&m_mutex);
        m_profiles.append(profile);
        return 0;
    }
    int setEngineOption(const int&, const int&, const int&, const int&) override { return 0; }
    bool isHD() override { return false; }
    // Returns 0 without emitting signalOnJoinChannelSuccess; a test that needs the signal has to
    // emit it.
    int joinClassRoomAsSpeaker(const QJsonObject& course) override
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(QStringLiteral("joinClassRoomAsSpeaker"));
        m_course = course;
        return 0;
    }
    int joinClassRoom(const QJsonObject& course) override
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(QStringLiteral("joinClassRoom"));
        m_course = course;
        return 0;
    }
    // The course stays, so getClassRoomInfo() still returns it after leaving.
    int leaveClassRoom() override
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(QStringLiteral("leaveClassRoom"));
        return 0;
    }
    // The event handler adds users from its IM thread, hence the lock.
    IKcUser* addUser(const QJsonObject& record, const bool& present, const bool& isLocal) override
    {
        QMutexLocker locker(&m_mutex);
        m_added.append(AddedUser{record, present, isLocal});
        // The uid is read as text: "7" finds user 7, while a numeric 7 reads as an empty string
        // and so as uid 0. Null is returned when no user was put under that uid.
        return m_users.value(record.value(QStringLiteral("uid")).toString().toUInt());
    }
    QMap<unsigned, IKcUser*> getUsers() override { return m_users; }
    // An unknown uid gives null and adds no entry to the map.
    IKcUser* getUser(const unsigned& uid) override { return m_users.value(uid); }
    IKcUser* getLocalUser() override { return m_localUser; }
    bool isSpeakerUser(const int&) override { return false; }
    bool shareScreen(const bool&) override { return false; }
    int startScreenCapture(const int&, const int&, const int&, const bool&) override { return -1; }
    int stopScreenShare(const bool&) override { return 0; }
    void deliverVideoFrame(int, const VideoFrame*, const bool*) override {}
    int sendMessage(const QJsonObject&) override { return 0; }
    int setClientRole(const bool&) override { return 0; }
    int setSignalInfo(const QJsonObject&) override { return 0; }
    // Only counts the call: the users put by the test and the added() log stay as they are.
    int clearUsers() override
    {
        QMutexLocker locker(&m_mutex);
        ++m_clears;
        return 0;
    }
    void setInteractiveUid(int uid) override { m_interactiveUid = uid; }
    int getInteractiveUid() override { return m_interactiveUid; }
    void setConfigManager(IKcConfigManager*) override {}
    bool isInClassRoom() override { return false; }
    int setLocalVideoMute(const bool&) override { return 0; }
    bool setNetworkState(const bool&) override { return true; }
    bool setLoopbackRecording(bool enable) override { return enable; }
    bool isLoopbackRecording() override { return false; }
    void setEnableVideoProfile(bool) override {}
    IKcVideoSourceManager* getVideoSourceManager() override { return m_sources; }
    IKcEngine* getCurrentEngine() override { return m_engine; }
    IKcSettingManager* getSettingManager() override { return nullptr; }
    void rotateVisualizer(const int&) override {}

    void setCourse(const QJsonObject& course) { m_course = course; }
    void setEngine(IKcEngine* engine) { m_engine = engine; }
    void setVideoSourceManager(IKcVideoSourceManager* sources) { m_sources = sources; }
    void setLocalUser(IKcUser* user) { m_localUser = user; }
    // addUser() looks here too, so a user has to be put before its record arrives if addUser() is
    // to return it. A second user under the same uid replaces the first.
    void putUser(unsigned uid, IKcUser* user) { m_users.insert(uid, user); }

    // The joins and leaves, by method name, in order.
    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    QList<int> profiles() const
    {
        QMutexLocker locker(&m_mutex);
        return m_profiles;
    }
    QList<AddedUser> added() const
    {
        QMutexLocker locker(&m_mutex);
        return m_added;
    }
    int clears() const
    {
        QMutexLocker locker(&m_mutex);
        return m_clears;
    }
    // How often users were added or cleared.
    int userCalls() const { return added().size() + clears(); }

signals:
    // Nothing in this class emits these signals; a test emits them to play the manager's part.
    void signalonVideoStopped() override;
    void signalOnJoinChannelSuccess() override;
    void signalFunctionResultCallback(QJsonObject info) override;
    void signalFunctionResultCallbackEx(int functionType, int result) override;

private:
    // Guards the logs of calls, profiles, added users and clears. It is mutable so that the const
    // readers can lock it.
    mutable QMutex m_mutex;
    IKcEngine* m_engine = nullptr;
    IKcVideoSourceManager* m_sources = nullptr;
    IKcUser* m_localUser = nullptr;
    QMap<unsigned, IKcUser*> m_users;
    QJsonObject m_course;
    // -1 until setInteractiveUid() is called.
    int m_interactiveUid = -1;
    QStringList m_calls;
    QList<int> m_profiles;
    QList<AddedUser> m_added;
    int m_clears = 0;
};
