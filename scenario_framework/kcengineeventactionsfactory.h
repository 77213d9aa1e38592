#pragma once

#include "kcscenarioactions_global.h"

#include <QString>

class IKcAction;
class IKcActionManager;
class IKcClassRoomManager;
class IKcDeviceManger;
class IKcNetWorkManager;

// Creates the actions that turn events of the real-time classroom into changes of its users and
// signals for the screens. The actions have no Qt parent and live for the whole run; none of the
// services handed in is owned.
class KCSCENARIOACTIONS_EXPORT KcEngineEventActionsFactory
{
public:
    // Bears "ID_SCENARIO_USERJOIN" whatever id is passed.
    static IKcAction* getEventUserJoinAction(const QString& id, IKcClassRoomManager* classroom,
                                             IKcNetWorkManager* network);
    static IKcAction* getEventUserLeaveAction(const QString& id, IKcClassRoomManager* classroom);
    // Bears "ID_SCENARIO_MESSAGE" whatever id is passed.
    static IKcAction* getEventUserHandupAction(const QString& id, IKcClassRoomManager* classroom);
    static IKcAction* getEventUserBeginInteractiveAction(const QString& id, IKcClassRoomManager* classroom);
    static IKcAction* getEventDeviceVolumeAction(const QString& id, IKcDeviceManger* devices);
    // Bears "ID_SDKCALLBACK_RECEVIEMSG".
    static IKcAction* getEventRecevieMsgAction(IKcClassRoomManager* classroom, IKcActionManager* actions);
};
