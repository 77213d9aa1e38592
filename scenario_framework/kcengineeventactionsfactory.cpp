/*
 * Builds the engine-event actions and hands them out as plain IKcAction pointers, with the
 * services they work on passed to their constructors. Some actions fix their own id, and for those
 * the id argument is ignored; the others get the caller's id through setID() after construction.
 */
#include "kcengineeventactionsfactory.h"

#include "kceventdevicevolumeaction.h"
#include "kceventreceviemsgaction.h"
#include "kceventuserbegininteractiveaction.h"
#include "kceventuserhandupaction.h"
#include "kceventuserjoinaction.h"
#include "kceventuserleaveaction.h"

IKcAction* KcEngineEventActionsFactory::getEventUserJoinAction(const QString& id, IKcClassRoomManager* classroom,
                                                               IKcNetWorkManager* network)
{
    Q_UNUSED(id)
    return new KcEventUserJoinAction(classroom, network);
}

IKcAction* KcEngineEventActionsFactory::getEventUserLeaveAction(const QString& id, IKcClassRoomManager* classroom)
{
    auto* action = new KcEventUserLeaveAction(classroom);
    // KcEventRecevieMsgAction asks the action manager for KcActionIds::UserLeave, so a lookup by
    // action id needs that same id passed here.
    action->setID(id);
    return action;
}

IKcAction* KcEngineEventActionsFactory::getEventUserHandupAction(const QString& id, IKcClassRoomManager* classroom)
{
    Q_UNUSED(id)
    return new KcEventUserHandupAction(classroom);
}

IKcAction* KcEngineEventActionsFactory::getEventUserBeginInteractiveAction(const QString& id,
                                                                           IKcClassRoomManager* classroom)
{
    auto* action = new KcEventUserBeginInteractiveAction(classroom);
    // The constructor sets no id, so without this call the action would keep none of the caller's.
    action->setID(id);
    return action;
}

IKcAction* KcEngineEventActionsFactory::getEventDeviceVolumeAction(const QString& id, IKcDeviceManger* devices)
{
    auto* action = new KcEventDeviceVolumeAction(devices);
    action->setID(id);
    return action;
}

IKcAction* KcEngineEventActionsFactory::getEventRecevieMsgAction(IKcClassRoomManager* classroom,
                                                                 IKcActionManager* actions)
{
    return new KcEventRecevieMsgAction(classroom, actions);
}
