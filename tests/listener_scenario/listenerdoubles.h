#pragma once

#include "ikceventcenter.h"
#include "recordingclassroommanager.h"
#include "recordingeventhandler.h"
#include "speakertestuser.h"
#include "teachingservices.h"

#include <QJsonObject>
#include <QStringList>

// The services the listener screen is handed: each emits the signals the scenario follows, says how
// many receivers a signal has, and records what the screen asked of it.

class ListenerClassRoom : public RecordingClassRoomManager
{
    Q_OBJECT

public:
    int sendMessage(const QJsonObject& message) override
    {
        sent.append(message);
        return 0;
    }
    // Records repeats as well, so networkState() can tell that it is the window that drops a
    // repeated report.
    bool setNetworkState(const bool& online) override
    {
        networkStates.append(online);
        return true;
    }
    void rotateVisualizer(const int& rotation) override { rotations.append(rotation); }
    int connections(const char* signal) const { return receivers(signal); }

    QList<QJsonObject> sent;
    QList<bool> networkStates;
    QList<int> rotations;

signals:
    void signalUserJoined(IKcUser* user);
};

class ListenerEvents : public RecordingEventHandler
{
    Q_OBJECT

public:
    int connections(const char* signal) const { return receivers(signal); }

signals:
    void signalOnReceiveUserLeave(const QJsonObject& params);
    void signalOnReceiveSwitchRole(const QJsonObject& params);
    void signlOnRecevieInteractive(const QJsonObject& params);
    void signalOnReceiveClassOver(const QJsonObject& params);
    // Taken by value here and by const reference above; SIGNAL() text is normalised to
    // (QJsonObject) for both forms.
    void signalOpenNetCanvas(QJsonObject json);
    void signalCloseNetCanvas(QJsonObject json);
    void signalCanvasClearAll(QJsonObject json);
    void signalNetCanvasAllData(QJsonObject json);
    void signalOnRoateVisualizerVideo(QJsonObject json);
    void signalNetCanvasNewStroke(QJsonObject json);
    void signalNetCanvasEraser(QJsonObject json);
};

// A classroom user that also records the video mutes asked of it.
class ListenerUser : public SpeakerTestUser
{
public:
    using SpeakerTestUser::SpeakerTestUser;
    bool muteVideo(const bool& mute) override
    {
        calls << QStringLiteral("muteVideo(%1)").arg(mute ? "true" : "false");
        return true;
    }
    int connections(const char* signal) const { return receivers(signal); }
};

// QObject has to be the first base for moc; getObject() gives callers of the plain interface the
// object to connect to.
class ListenerEventCenter : public QObject, public IKcEventCenter
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject&) override {}
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override { calls << QStringLiteral("requestHistoryData"); }
    void requestWholeHistory() override { calls << QStringLiteral("requestWholeHistory"); }
    void enterCourseRoom() override { calls << QStringLiteral("enterCourseRoom"); }
    void exitCourseRoom() override { calls << QStringLiteral("exitCourseRoom"); }
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    // Keeps the pointer without owning it; the monitor belongs to the lesson's network double.
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor* given) override
    {
        calls << QStringLiteral("setNetWorkStateMonitor");
        monitor = given;
    }
    // The bool goes through arg() as an integer, so entries read setNetCanvasOpen(1) and
    // setNetCanvasOpen(0).
    void setNetCanvasOpen(bool open) override { calls << QStringLiteral("setNetCanvasOpen(%1)").arg(open); }

    QStringList calls;
    IKcNetWorkStateMonitor* monitor = nullptr;
};
