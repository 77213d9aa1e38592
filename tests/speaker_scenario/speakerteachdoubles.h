#pragma once

#include "ikcactionmanager.h"
#include "ikceventcenter.h"
#include "ikcnetworkmanager.h"
#include "kcbasecustomaction.h"
#include "recordingclassroommanager.h"
#include "recordingeventhandler.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QMap>

#include <functional>

// The services the speaker screen is handed, each with the signals the scenario follows and a
// record of what the screen asked of it.

class TeachClassRoom : public RecordingClassRoomManager
{
    Q_OBJECT

public:
    bool setNetworkState(const bool& online) override
    {
        m_networkStates.append(online);
        return true;
    }
    QList<bool> networkStates() const { return m_networkStates; }
    int sendMessage(const QJsonObject& message) override
    {
        m_sentMessages.append(message);
        return 0;
    }
    // The event messages sent to the other classrooms, in order.
    QList<QJsonObject> sentMessages() const { return m_sentMessages; }

signals:
    void signalUserJoined(IKcUser* user);

private:
    QList<bool> m_networkStates;
    QList<QJsonObject> m_sentMessages;
};

class TeachEvents : public RecordingEventHandler
{
    Q_OBJECT

signals:
    void signalOnReceiveUserHandUp(const QJsonObject& params);
    void signalOnReceiveUserLeave(const QJsonObject& params);
};

class TeachStateMonitor : public QObject, public IKcNetWorkStateMonitor
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    int setCheckMode(QString) override { return 0; }

signals:
    void sglNetWorkState(bool online);
};

class TeachLogin : public QObject, public IKcLoginManager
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

signals:
    void sglLoginStateChanged(LoginState state);
};

class TeachNetwork : public QObject, public IKcNetWorkManager
{
    Q_OBJECT

public:
    explicit TeachNetwork(IKcHttpRequester* requester)
        : m_requester(requester)
    {
    }
    QObject* getObject() override { return this; }
    IKcNetWorkStateMonitor* getNetWorkStateMonitor() override { return &monitor; }
    IKcHttpRequester* getHttpRequester() override { return m_requester; }
    IKcUserActionManager* getUserActionManager() override { return nullptr; }
    IKcLoginManager* getLoginManager() override { return &login; }
    IKcVersionChecker* getVersionChecker() override { return nullptr; }
    void setLanguage(QString) override {}

    TeachStateMonitor monitor;
    TeachLogin login;

private:
    IKcHttpRequester* m_requester;
};

// Keeps the parameters of every trigger.
class RecordingAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    RecordingAction()
        : KcBaseCustomAction(nullptr)
    {
    }
    void triggerAction(const QJsonObject& info) override
    {
        triggers.append(info);
        if (onTrigger)
            onTrigger();
    }
    void triggerAction() override { triggerAction(QJsonObject()); }

    QList<QJsonObject> triggers;
    // What the real action does besides, where a test needs it.
    std::function<void()> onTrigger;
};

class TeachActions : public IKcActionManager
{
public:
    IKcAction* getAction(QString id) override { return actions.contains(id) ? actions.value(id) : nullptr; }
    void addAction(IKcAction*) override {}
    RecordingAction* action(const QString& id)
    {
        if (!actions.contains(id))
            actions.insert(id, new RecordingAction);
        return actions.value(id);
    }
    ~TeachActions() { qDeleteAll(actions); }

    QMap<QString, RecordingAction*> actions;
};

// The whiteboard's event centre, keeping the state monitor it is given.
class TeachEventCenter : public QObject, public IKcEventCenter
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void postStrokeCommand(const QJsonObject&) override {}
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override { ++historyRequests; }
    void requestWholeHistory() override { ++wholeHistoryRequests; }
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor* given) override { monitors.append(given); }
    void setNetCanvasOpen(bool open) override { netCanvasOpen.append(open); }

    QList<IKcNetWorkStateMonitor*> monitors;
    int historyRequests = 0;
    int wholeHistoryRequests = 0;
    QList<bool> netCanvasOpen;
};
