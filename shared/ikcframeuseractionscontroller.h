#pragma once

#include <QString>
#include <QVariantMap>
#include <QtPlugin>

class QObject;
class IKcAction;
class IKcUserActionManager;

// Reports selected actions, each under a name of its own, to the network centre's user-action sink.
class IKcFrameUserActionsController
{
public:
    virtual QObject* getObject() = 0;
    // Sends name with the default info merged under info.
    virtual void reportUserAction(const QString& name, const QVariantMap& info) = 0;
    // Sends name with an empty object.
    virtual void reportUserAction(const QString& name) = 0;
    // Connects to the action when its id is watched.
    virtual void watchAction(IKcAction* action) = 0;
    virtual void setDefaultInfo(const QVariantMap& info) = 0;
    // Replaces the id-to-name table; the watched ids become its keys.
    virtual void setActionInfo(const QVariantMap& names) = 0;
    virtual QString actionName(const QString& id) = 0;
    // Adds the ids and names of an INI file in the program's folder; 0 when it gave a key, else -1.
    virtual int loadActionInfo(const QString& fileName) = 0;
    virtual void setUserActionManager(IKcUserActionManager* sink) = 0;

protected:
    ~IKcFrameUserActionsController() = default;
};

#define IKcFrameUserActionsController_iid "com.zqt.deVidarIdoru.IKcFrameUserActionsController/1.0"
Q_DECLARE_INTERFACE(IKcFrameUserActionsController, IKcFrameUserActionsController_iid)
