#pragma once

#include "ikcactionmanager.h"
#include "ikceventcenter.h"
#include "ikcnetworkmanager.h"
#include "kcbasecustomaction.h"
#include "recordingclassroommanager.h"
#include "recordingeventhandler.h"
#include "speakertestuser.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QMap>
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

class ListenerStateMonitor : public QObject, public IKcNetWorkStateMonitor
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    int setCheckMode(QString) override { return 0; }
    int connections(const char* signal) const { return receivers(signal); }

signals:
    void sglNetWorkState(bool online);
};

class ListenerLogin : public QObject, public IKcLoginManager
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    QJsonObject getUserInfo() override { return {}; }
    QString getValue(QString) override { return {}; }
    void closeLoginWindow() override {}
    void setValue(QString, QString) override {}
    void showLoginWindow(QJsonObject, QList<QWidget*>, int) override {}
    void setIPC(KcIPC*) override {}
    int connections(const char* signal) const { return receivers(signal); }

signals:
    void sglLoginStateChanged(LoginState state);
};

class ListenerNetwork : public QObject, public IKcNetWorkManager
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    IKcNetWorkStateMonitor* getNetWorkStateMonitor() override { return withMonitor ? &monitor : nullptr; }
    IKcHttpRequester* getHttpRequester() override { return requester; }
    IKcUserActionManager* getUserActionManager() override { return nullptr; }
    IKcLoginManager* getLoginManager() override { return &login; }
    IKcVersionChecker* getVersionChecker() override { return nullptr; }
    void setLanguage(QString) override {}

    ListenerStateMonitor monitor;
    ListenerLogin login;
    IKcHttpRequester* requester = nullptr;
    bool withMonitor = true;
};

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
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor* given) override
    {
        calls << QStringLiteral("setNetWorkStateMonitor");
        monitor = given;
    }
    void setNetCanvasOpen(bool open) override { calls << QStringLiteral("setNetCanvasOpen(%1)").arg(open); }

    QStringList calls;
    IKcNetWorkStateMonitor* monitor = nullptr;
};

// Keeps the parameters of every trigger.
class ListenerAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    ListenerAction()
        : KcBaseCustomAction(nullptr)
    {
    }
    void triggerAction(const QJsonObject& info) override { triggers.append(info); }
    void triggerAction() override { triggers.append(QJsonObject{{"plain", true}}); }

    QList<QJsonObject> triggers;
};

class ListenerActions : public IKcActionManager
{
public:
    ~ListenerActions() { qDeleteAll(actions); }
    IKcAction* getAction(QString id) override { return actions.value(id); }
    void addAction(IKcAction*) override {}
    ListenerAction* action(const QString& id)
    {
        if (!actions.contains(id))
            actions.insert(id, new ListenerAction);
        return actions.value(id);
    }

    QMap<QString, ListenerAction*> actions;
};
