#pragma once

#include <QJsonObject>
#include <QString>
#include <QtPlugin>

class QObject;
class QAction;
class IKcCanvas;
class IKcTestAutoUI;
class IKcScenario;

// Something the classroom can be asked to do, found by its id in the action manager and run
// with parameters as JSON.
class IKcAction
{
public:
    virtual QObject* getObject() = 0;
    virtual QAction* getAction() = 0;
    virtual void setID(const QString& id) = 0;
    virtual void setCanvas(IKcCanvas* canvas) = 0;
    // Takes "scenario", "eventid" and "from" into the routing members, then keeps info whole.
    virtual void setPropertyInfo(const QJsonObject& info) = 0;
    virtual QJsonObject propertyInfo() = 0;
    virtual void triggerAction(const QJsonObject& info) = 0;
    virtual void triggerAction() = 0;
    virtual void bindingUI(IKcTestAutoUI* ui) = 0;
    virtual void unBindingUI(IKcTestAutoUI* ui) = 0;
    virtual bool isSucceed(QJsonObject& info) = 0;
    virtual void notifyErrorInfo(const QJsonObject& info) = 0;
    virtual void notifySucceeInfo(const QJsonObject& info) = 0;
    // Keeps the address of the caller's pointer, so the action sees whatever it designates later.
    virtual void setScenario(IKcScenario*& scenario) = 0;
    virtual void bingingStatisticsAction(IKcAction* action) = 0;

protected:
    ~IKcAction() = default;
};

#define IKcAction_iid "com.zqt.PlexRoom.IKcAction/1.0"
Q_DECLARE_INTERFACE(IKcAction, IKcAction_iid)
