#pragma once

#include <QString>
#include <QtPlugin>

class IKcAction;
class QObject;

namespace Slatecore {

// The whiteboard frame's registry of actions, filled by the plug-ins. It owns none of them.
class IKcActionsManager
{
public:
    virtual ~IKcActionsManager() = default;
    virtual IKcAction* getAction(QString id) = 0;
    // Registers under the action's "ID" property, replacing an earlier action of that id.
    virtual void addAction(IKcAction* action) = 0;
    // Kept for the frame's hosts; it changes nothing.
    virtual void setHost(QObject* host) = 0;
};

} // namespace Slatecore

#define IKcActionsManager_iid "com.zqt.deVidarIdoru.IKcActionsManager/1.0"
Q_DECLARE_INTERFACE(Slatecore::IKcActionsManager, IKcActionsManager_iid)
