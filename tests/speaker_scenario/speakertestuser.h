/*
 * Stands in for a classroom user without an engine behind it: setters write plain members and
 * getters read them back. Where a widget has to react, the setter also emits the matching signal
 * within the same call. A test fills public fields such as sources or info, hands the user to a
 * widget, and later reads calls to see which requests came back.
 */
#pragma once

#include <ikcuser.h>

#include <QJsonObject>
#include <QObject>
#include <QStringList>

// A classroom user whose role, status, flags and sources the test sets; it records the calls
// the speaker widgets make on it and emits the user signals the widgets listen to.
class SpeakerTestUser : public QObject, public IKcUser
{
    Q_OBJECT

public:
    SpeakerTestUser(int uid, int role, UserStatus status = UserStatusActive)
        : m_uid(uid)
        , m_role(role)
        , m_status(status)
    {
    }

    // Log in call order of switchRole, muteAudio and switchVideoSource, for example
    // "switchRole(0)" or "muteAudio(true)". The other methods leave no entry.
    QStringList calls;
    QStringList sources;
    QString current;
    QJsonObject info;
    // Writing this field or handup directly emits nothing, so it sets what a widget must read when
    // it takes the user over. To test a reaction to a change, call muteAudio() or setHandup()
    // instead.
    bool audioMuted = false;
    bool handup = false;

    QObject* getObject() override { return this; }
    void setUserInfo(const QJsonObject& record) override { info = record; }
    QJsonObject getUserInfo() override { return info; }
    int getRole() override { return m_role; }
    int setRole(const int& role) override { return m_role = role; }
    void setNetworkQuality(const NetworkQuality& quality) override { emit signalNetworkQuality(quality); }
    NetworkQuality getNetworkQuality() override { return {}; }
    QString getName() override { return {}; }
    int getUid() override { return m_uid; }
    UserStatus getStatus() override { return m_status; }
    void setStatus(const UserStatus& status) override
    {
        // Stored before the signal goes out, so a slot that calls getStatus() already sees the new
        // value.
        m_status = status;
        emit signalUserStatus(status);
    }
    bool setupVideoView(WId) override { return false; }
    int setHandup(bool up) override
    {
        handup = up;
        emit signalOnUserHandup(up);
        return 0;
    }
    bool isHandup() override { return handup; }
    int switchRole(const int& role) override
    {
        // As the engine's user: the video role changes, getRole() keeps the classroom's role.
        calls << QStringLiteral("switchRole(%1)").arg(role);
        m_videoRole = role;
        return 0;
    }
    // Gives the role last passed to switchRole(), or 1 before any call; setRole() does not change
    // it.
    int isAudience() override { return m_videoRole; }
    int sendMessage(const QJsonObject&) override { return 0; }
    bool muteAudio(const bool& mute) override
    {
        calls << QStringLiteral("muteAudio(%1)").arg(mute ? "true" : "false");
        audioMuted = mute;
        emit signalOnAudioMuted(mute);
        return true;
    }
    bool muteVideo(const bool&) override { return true; }
    bool isVideoMuted() override { return false; }
    bool isAudioMuted() override { return audioMuted; }
    bool setHighVideoStream(const bool&) override { return true; }
    void receiveVideoFrame(const VideoFrame*, const bool&) override {}
    int setSignalInfo(const QJsonObject&) override { return 0; }
    void setInteractive(bool) override {}
    int setVideoSourceList(const QStringList& list) override
    {
        sources = list;
        return 0;
    }
    int switchVideoSource(const QString& source, bool keepPrevious) override
    {
        calls << QStringLiteral("switchVideoSource(%1,%2)").arg(source, keepPrevious ? "true" : "false");
        current = source;
        emit signalSwitchVideo(source);
        return 0;
    }
    QStringList getVideoSourceList() override { return sources; }
    QString getCurrentVideoSource() override { return current; }
    bool setCurrentVideoSource(const QString& source) override
    {
        // Changes the same member as switchVideoSource(), but without a log entry or a signal.
        current = source;
        return true;
    }
    void rotateVideo(const int&) override {}
    QString getPreviousVideoSource() override { return {}; }

signals:
    void signalOnAudioMuted(bool muted);
    void signalNetworkQuality(NetworkQuality quality);
    void signalOnUserHandup(bool up);
    void signalUserStatus(UserStatus status);
    void signalSwitchVideo(QString source);

private:
    int m_uid;
    int m_role;
    int m_videoRole = 1;
    UserStatus m_status;
};
