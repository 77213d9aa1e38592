/*
 * Plays a participant towards a video tile, so that a test can push pictures and status changes
 * and see which stream quality was requested. A shared base answers the participant interface with
 * constants and keeps only the status and the quality requests. Two classes add QObject and differ
 * in how a picture travels: as a frame reference or as a raw pointer with its size. Receivers must
 * connect to the object from getObject before the first send, since signals are not replayed.
 */
#pragma once

#include <ikcuser.h>
#include <kcframeref.h>
#include <userstatus.h>

#include <QObject>

// The parts of a participant a video tile does not use, answered with neutral values.
class FakeUserBase : public IKcUser
{
public:
    void setUserInfo(const QJsonObject&) override {}
    QJsonObject getUserInfo() override { return {}; }
    int getRole() override { return 0; }
    int setRole(const int&) override { return 0; }
    void setNetworkQuality(const NetworkQuality&) override {}
    NetworkQuality getNetworkQuality() override { return {}; }
    QString getName() override { return QStringLiteral("fake"); }
    int getUid() override { return 7; }
    UserStatus getStatus() override { return m_status; }
    void setStatus(const UserStatus& status) override { m_status = status; }
    bool setupVideoView(WId) override { return false; }
    int setHandup(bool) override { return 0; }
    bool isHandup() override { return false; }
    int switchRole(const int&) override { return 0; }
    int isAudience() override { return 0; }
    int sendMessage(const QJsonObject&) override { return 0; }
    bool muteAudio(const bool&) override { return false; }
    bool muteVideo(const bool&) override { return false; }
    // Stays false even after muteVideo(true), because the mute setters store nothing.
    bool isVideoMuted() override { return false; }
    bool isAudioMuted() override { return false; }
    bool setHighVideoStream(const bool& high) override
    {
        // Repeats are kept too: requests true, true, false leave three entries in that order.
        m_streamCalls.append(high);
        return true;
    }
    void receiveVideoFrame(const VideoFrame*, const bool&) override {}
    int setSignalInfo(const QJsonObject&) override { return 0; }
    void setInteractive(bool) override {}
    int setVideoSourceList(const QStringList&) override { return 0; }
    int switchVideoSource(const QString&, bool) override { return 0; }
    QStringList getVideoSourceList() override { return {}; }
    QString getCurrentVideoSource() override { return {}; }
    bool setCurrentVideoSource(const QString&) override { return false; }
    void rotateVideo(const int&) override {}
    QString getPreviousVideoSource() override { return {}; }

    QList<bool> m_streamCalls;
    UserStatus m_status = UserStatusActive;
};

// A participant that hands its pictures over by reference, as the engine's users do; the test
// emits its signals from the GUI thread.
class FakeVideoUser : public QObject, public FakeUserBase
{
    Q_OBJECT

public:
    // The base is no QObject, so signals can only be connected through this pointer.
    QObject* getObject() override { return this; }
    void sendFrame(const KcFrameRef& frame) { emit signalVideoFrame(frame); }
    void sendStatus(UserStatus status)
    {
        // Stored before the signal goes out, so a directly connected slot that calls getStatus
        // already reads the new value.
        m_status = status;
        emit signalUserStatus(status);
    }

signals:
    void signalVideoFrame(KcFrameRef frame);
    void signalUserStatus(UserStatus status);
};

// A participant that only knows the bare pointer signal: the buffer is its own and it rewrites it.
class FakePointerUser : public QObject, public FakeUserBase
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void sendFrame(uchar* ptr, uint width, uint height, bool isNormalData)
    {
        // Only the address is passed on, so ptr must stay valid for as long as a receiver reads
        // it; the first-frame flag is always false.
        emit signlOnRecevieVideoFrame(ptr, width, height, isNormalData, false);
    }

signals:
    void signlOnRecevieVideoFrame(uchar* ptr, uint width, uint height, const bool& isNormalData, bool isFirstFrame);
    void signalUserStatus(UserStatus status);
};
