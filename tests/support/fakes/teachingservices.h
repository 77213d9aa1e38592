#pragma once

#include "ikcactionmanager.h"
#include "ikcnetworkmanager.h"
#include "kcbasecustomaction.h"
#include "wirehubtypes.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>

#include <functional>

// The network services and actions a teaching screen is handed: each emits the signals the
// scenario follows, says how many receivers a signal has, and records what the screen asked of it.

class TeachStateMonitor : public QObject, public IKcNetWorkStateMonitor
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    int setCheckMode(QString) override { return 0; }
    int connections(const char* signal) const { return receivers(signal); }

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
    int connections(const char* signal) const { return receivers(signal); }

signals:
    void sglLoginStateChanged(LoginState state);
};

// The network centre: its own state monitor (or none) and sign-in, the given requester.
class TeachNetwork : public QObject, public IKcNetWorkManager
{
    Q_OBJECT

public:
    explicit TeachNetwork(IKcHttpRequester* given = nullptr)
        : requester(given)
    {
    }
    QObject* getObject() override { return this; }
    IKcNetWorkStateMonitor* getNetWorkStateMonitor() override { return withMonitor ? &monitor : nullptr; }
    IKcHttpRequester* getHttpRequester() override { return requester; }
    IKcUserActionManager* getUserActionManager() override { return nullptr; }
    IKcLoginManager* getLoginManager() override { return &login; }
    IKcVersionChecker* getVersionChecker() override { return nullptr; }
    void setLanguage(QString) override {}

    TeachStateMonitor monitor;
    TeachLogin login;
    IKcHttpRequester* requester = nullptr;
    bool withMonitor = true;
};

// Keeps the parameters of every trigger (a trigger without parameters as an empty object).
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

// Hands out a recording action for every id asked for.
class TeachActions : public IKcActionManager
{
public:
    ~TeachActions() { qDeleteAll(actions); }
    IKcAction* getAction(QString id) override { return actions.value(id); }
    void addAction(IKcAction*) override {}
    RecordingAction* action(const QString& id)
    {
        if (!actions.contains(id))
            actions.insert(id, new RecordingAction);
        return actions.value(id);
    }

    QMap<QString, RecordingAction*> actions;
};
