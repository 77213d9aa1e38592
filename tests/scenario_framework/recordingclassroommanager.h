/*
 * Implements the whole classroom manager interface without an engine, a device or a network, so
 * that actions can run against it and be checked afterwards. The two joins, the leave and the
 * video profile changes go into lists; the other overrides do nothing or give a plain answer. A
 * join also stores its course record, which getClassRoomInfo() hands back, and setCourse() plants
 * such a record without logging a join. Call names and profiles sit in separate lists, so the
 * order between a join and a profile change cannot be read from them.
 */
#pragma once

#include "ikcclassroommanager.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

// Records the joins, the leave and the profile changes asked of the classroom manager; the
// course record of the last join is kept as the real one keeps it.
class RecordingClassRoomManager : public QObject, public IKcClassRoomManager
{
    Q_OBJECT
    Q_INTERFACES(IKcClassRoomManager)

public:
    // The source manager is only kept for getVideoSourceManager() and is not deleted here, so the
    // caller must keep it alive for as long as it is handed out.
    explicit RecordingClassRoomManager(IKcVideoSourceManager* sources = nullptr)
        : m_sources(sources)
    {
    }

    QObject* getObject() override { return this; }
    int setAndroidDevManager(IKcAndroidDevManager*) override { return 0; }
    int setDeviceManager(IKcDeviceManger*) override { return 0; }
    IKcEngine* getEngine() override { return nullptr; }
    // Empty until a join or setCourse() has stored a record. Leaving does not clear it, so code
    // that runs after leaveClassRoom() can still read which course was left.
    QJsonObject getClassRoomInfo() override { return m_course; }
    int setEventHandler(IKcEventHandler*) override { return 0; }
    int setVideoProfile(const int& profile) override
    {
        m_profiles.append(profile);
        return 0;
    }
    int setEngineOption(const int&, const int&, const int&, const int&) override { return 0; }
    bool isHD() override { return false; }
    // Both joins overwrite the stored record: after two joins calls() shows two names, but only
    // the second record is left. The record is not looked at, so even an empty one gets 0.
    int joinClassRoomAsSpeaker(const QJsonObject& course) override
    {
        m_calls.append(QStringLiteral("joinClassRoomAsSpeaker"));
        m_course = course;
        return 0;
    }
    int joinClassRoom(const QJsonObject& course) override
    {
        m_calls.append(QStringLiteral("joinClassRoom"));
        m_course = course;
        return 0;
    }
    int leaveClassRoom() override
    {
        m_calls.append(QStringLiteral("leaveClassRoom"));
        return 0;
    }
    IKcUser* addUser(const QJsonObject&, const bool&, const bool&) override { return nullptr; }
    QMap<unsigned, IKcUser*> getUsers() override { return {}; }
    IKcUser* getUser(const unsigned&) override { return nullptr; }
    IKcUser* getLocalUser() override { return nullptr; }
    bool isSpeakerUser(const int&) override { return false; }
    bool shareScreen(const bool&) override { return false; }
    int startScreenCapture(const int&, const int&, const int&, const bool&) override { return -1; }
    int stopScreenShare(const bool&) override { return 0; }
    void deliverVideoFrame(int, const VideoFrame*, const bool*) override {}
    int sendMessage(const QJsonObject&) override { return 0; }
    int setClientRole(const bool&) override { return 0; }
    int setSignalInfo(const QJsonObject&) override { return 0; }
    int clearUsers() override { return 0; }
    void setInteractiveUid(int) override {}
    int getInteractiveUid() override { return -1; }
    void setConfigManager(IKcConfigManager*) override {}
    // Stays false even after a join; a test has to look at calls() to see that one took place.
    bool isInClassRoom() override { return false; }
    int setLocalVideoMute(const bool&) override { return 0; }
    bool setNetworkState(const bool&) override { return true; }
    bool setLoopbackRecording(bool enable) override { return enable; }
    bool isLoopbackRecording() override { return false; }
    void setEnableVideoProfile(bool) override {}
    IKcVideoSourceManager* getVideoSourceManager() override { return m_sources; }
    IKcEngine* getCurrentEngine() override { return nullptr; }
    IKcSettingManager* getSettingManager() override { return nullptr; }
    void rotateVisualizer(const int&) override {}

    void setCourse(const QJsonObject& course) { m_course = course; }
    const QStringList& calls() const { return m_calls; }
    const QList<int>& profiles() const { return m_profiles; }

signals:
    void signalonVideoStopped() override;
    void signalOnJoinChannelSuccess() override;
    void signalFunctionResultCallback(QJsonObject info) override;
    void signalFunctionResultCallbackEx(int functionType, int result) override;

private:
    IKcVideoSourceManager* m_sources = nullptr;
    QJsonObject m_course;
    QStringList m_calls;
    QList<int> m_profiles;
};
