#include "kcscenarioactionsfactory.h"

#include "kcenterclassroomaction.h"
#include "kcleaveclassroomaction.h"
#include "kcswitchscenarioaction.h"

IKcAction* KcScenarioActionsFactory::getSwitchScenarioAction(QString id, IKcScenarioManager* manager,
                                                             QObject* parent)
{
    auto* action = new KcSwitchScenarioAction(manager, parent);
    action->setID(id);
    return action;
}

IKcAction* KcScenarioActionsFactory::getUserEnterClassRoomAction(QString id, IKcActionManager* actions,
                                                                 IKcClassRoomManager* classroom,
                                                                 IKcNetWorkManager* network,
                                                                 IKcEventHandler* handler,
                                                                 QObject* parent)
{
    auto* action = new KcEnterClassRoomAction(actions, classroom, network, handler, parent);
    action->setID(id);
    return action;
}

IKcAction* KcScenarioActionsFactory::getUserLeaveClassRoomAction(QString id, IKcActionManager* actions,
                                                                 IKcClassRoomManager* classroom,
                                                                 IKcNetWorkManager* network,
                                                                 QObject* parent)
{
    auto* action = new KcLeaveClassRoomAction(actions, classroom, network, parent);
    action->setID(id);
    return action;
}
