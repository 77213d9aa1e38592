#pragma once

#include "kcscenarioactions_global.h"

#include <QString>

class QObject;
class IKcAction;
class IKcActionManager;
class IKcClassRoomManager;
class IKcEventHandler;
class IKcNetWorkManager;
class IKcScenarioManager;

// Creates the framework's actions; each getter returns the new action's interface, with parent
// as its Qt parent. None of the services handed in is owned.
class KCSCENARIOACTIONS_EXPORT KcScenarioActionsFactory
{
public:
    // id names the target scenario; the action asks manager to show it.
    static IKcAction* getSwitchScenarioAction(QString id, IKcScenarioManager* manager, QObject* parent);
    static IKcAction* getUserEnterClassRoomAction(QString id, IKcActionManager* actions,
                                                  IKcClassRoomManager* classroom,
                                                  IKcNetWorkManager* network,
                                                  IKcEventHandler* handler, QObject* parent);
    static IKcAction* getUserLeaveClassRoomAction(QString id, IKcActionManager* actions,
                                                  IKcClassRoomManager* classroom,
                                                  IKcNetWorkManager* network, QObject* parent);
};
