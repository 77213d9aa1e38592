#pragma once

#include <QString>
#include <QtPlugin>

class IKcAction;

// The registry of actions by id. It owns none of them.
class IKcActionManager
{
public:
    virtual ~IKcActionManager() = default;
    // The action registered under exactly this id, or null.
    virtual IKcAction* getAction(QString id) = 0;
    // Registers under the action's current "ID" property, replacing an earlier one of that id.
    virtual void addAction(IKcAction* action) = 0;
};

#define IKcActionManager_iid "com.zqt.PlexRoom.IKcActionManager/1.0"
Q_DECLARE_INTERFACE(IKcActionManager, IKcActionManager_iid)
