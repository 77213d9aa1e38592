/*
 * Plays one user of a classroom, either the local one or a remote one that a test registers with
 * the classroom manager. Setters called by the event handler store their value and the matching
 * getters return it, so a test can check the result of an event on the user itself. Operations
 * that would reach devices or the network do nothing.
 */
#pragma once

#include "ikcuser.h"

#include <QObject>
#include <QStringList>

// A classroom's user that keeps what the event handler sets on it.
class FakeUser : public QObject, public IKcUser
{
    Q_OBJECT
    Q_INTERFACES(IKcUser)

public:
    // The uid is fixed for the object's life, while the role can be changed later with setRole, as
    // the remote join test does to turn one classroom into a speaker or a listener.
    FakeUser(int uid, int role)
        : m_uid(uid)
        , m_role(role)
    {
    }

    QObject* getObject() override { return this; }
    void setUserInfo(const QJsonObject& record) override { m_info = record; }
    QJsonObject getUserInfo() override { return m_info; }
    int getRole() override { return m_role; }
    int setRole(const int& role) override
    {
        m_role = role;
        return 0;
    }
    // Counts the call even when the new quality equals the old one, so a test can tell an
    // untouched user from one that was given the same values again.
    void setNetworkQuality(const NetworkQuality& quality) override
    {
        m_quality = quality;
        ++m_qualityUpdates;
    }
    NetworkQuality getNetworkQuality() override { return m_quality; }
    QString getName() override { return QString(); }
    int getUid() override { return m_uid; }
    UserStatus getStatus() override { return m_status; }
    void setStatus(const UserStatus& status) override { m_status = status; }
    bool setupVideoView(WId) override { return false; }
    int setHandup(bool) override { return 0; }
    bool isHandup() override { return false; }
    int switchRole(const int&) override { return 0; }
    // Returns the role number itself: 0, the role the tests give the speaker, reads as false.
    int isAudience() override { return m_role; }
    int sendMessage(const QJsonObject&) override { return 0; }
    bool muteAudio(const bool&) override { return false; }
    bool muteVideo(const bool&) override { return false; }
    bool isVideoMuted() override { return false; }
    bool isAudioMuted() override { return false; }
    bool setHighVideoStream(const bool&) override { return false; }
    void receiveVideoFrame(const VideoFrame*, const bool&) override {}
    int setSignalInfo(const QJsonObject&) override { return 0; }
    void setInteractive(bool) override {}
    // Replaces the whole list and leaves the current source as it is; the two are set
    // independently.
    int setVideoSourceList(const QStringList& list) override
    {
        m_sources = list;
        return 0;
    }
    int switchVideoSource(const QString&, bool) override { return -1; }
    QStringList getVideoSourceList() override { return m_sources; }
    QString getCurrentVideoSource() override { return m_currentSource; }
    // Takes the source without checking it against m_sources, so the order of this call and
    // setVideoSourceList does not matter.
    bool setCurrentVideoSource(const QString& source) override
    {
        m_currentSource = source;
        return true;
    }
    void rotateVideo(const int&) override {}
    QString getPreviousVideoSource() override { return QString(); }

    int qualityUpdates() const { return m_qualityUpdates; }

private:
    int m_uid = 0;
    int m_role = 0;
    QJsonObject m_info;
    NetworkQuality m_quality;
    int m_qualityUpdates = 0;
    QStringList m_sources;
    QString m_currentSource;

private:
    // A new user counts as present; a test that needs one who left or is offline sets that status
    // first.
    UserStatus m_status = UserStatusActive;
};
