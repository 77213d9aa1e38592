#pragma once

#include "wirehubtypes.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class QObject;
class QWidget;
class KcIPC;

// Reports whether the back end is reachable.
// Signal of getObject(): sglNetWorkState(bool) — the first report after connecting gives the
// initial state, later ones each change.
class IKcNetWorkStateMonitor
{
public:
    virtual QObject* getObject() = 0;
    virtual int setCheckMode(QString mode) = 0;

protected:
    ~IKcNetWorkStateMonitor() = default;
};

// The process's one HTTP requester, shared by every caller.
// Signal of getObject(): sglHttpRequestFinish(QString mark, QJsonObject reply, QString requestUrl),
// one for every request: mark is the api sent; reply is the back end's {"success", "message",
// "data", "errCode"}, or {"success": false, ...} when the request failed.
class IKcHttpRequester
{
public:
    virtual QObject* getObject() = 0;
    // POSTs the parameters as a form; for reports (course actions, feedback).
    virtual void sendRequest(QMap<QString, QString> params, QString api, QString host, int flag) = 0;
    // GETs with the parameters as the query; for look-ups.
    virtual void sendRequestEx(QMap<QString, QString> params, QString api, QString host, int flag) = 0;

protected:
    ~IKcHttpRequester() = default;
};

class IKcUserActionManager
{
public:
    virtual QObject* getObject() = 0;
    virtual void sendUserAction(QJsonObject action) = 0;
    virtual void sendUserAction(QString name, QJsonObject action) = 0;

protected:
    ~IKcUserActionManager() = default;
};

// Account values and sign-in state.
// Signals of getObject(): sglLoginStateChanged(LoginState), sglLoginWindowState(bool).
class IKcLoginManager
{
public:
    virtual QObject* getObject() = 0;
    virtual QJsonObject getUserInfo() = 0;
    virtual QString getValue(QString key) = 0;
    virtual void closeLoginWindow() = 0;
    virtual void setValue(QString key, QString value) = 0;
    virtual void showLoginWindow(QJsonObject pageInfo, QList<QWidget*> pages, int flag) = 0;
    virtual void setIPC(KcIPC* ipc) = 0;

protected:
    ~IKcLoginManager() = default;
};

// Signals of getObject(): signalError(ErrorInfo), sigAllVersionCheckResult(QJsonObject).
// Exactly one of them answers each checkVersion.
class IKcVersionChecker
{
public:
    virtual QObject* getObject() = 0;
    virtual void checkVersion(QJsonObject request) = 0;
    virtual void startUpdate(QJsonObject result) = 0;

protected:
    ~IKcVersionChecker() = default;
};

// The network centre: one object per process, from KcWirehub::getInst.
class IKcNetWorkManager
{
public:
    virtual QObject* getObject() = 0;
    virtual IKcNetWorkStateMonitor* getNetWorkStateMonitor() = 0;
    virtual IKcHttpRequester* getHttpRequester() = 0;
    virtual IKcUserActionManager* getUserActionManager() = 0;
    virtual IKcLoginManager* getLoginManager() = 0;
    virtual IKcVersionChecker* getVersionChecker() = 0;
    virtual void setLanguage(QString language) = 0;

protected:
    ~IKcNetWorkManager() = default;
};
