/*
 * Forwards lookup and registration unchanged to the framework's registry, so both inherited
 * interfaces reach the same store of actions. The qualified calls keep the overrides from calling
 * themselves.
 */
#include "kcwhiteboardactionmanager.h"

namespace ControllerAction {

KcActionManager::KcActionManager(IKcFrameUserActionsController* controller, QObject* parent)
    : ControllerActionBase::KcActionManager(controller, parent)
{
}

IKcAction* KcActionManager::getAction(QString id)
{
    return ControllerActionBase::KcActionManager::getAction(id);
}

void KcActionManager::addAction(IKcAction* action)
{
    ControllerActionBase::KcActionManager::addAction(action);
}

void KcActionManager::setHost(QObject* host)
{
    Q_UNUSED(host)
}

} // namespace ControllerAction
