/*
 * Keeps actions in a map under their "ID" property and passes each added one on to the controller.
 */
#include "kcframeactionmanager.h"

#include "ikcaction.h"
#include "ikcframeuseractionscontroller.h"

#include <QDebug>

namespace Slatecore {

KcActionManager::KcActionManager(IKcFrameUserActionsController* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
}

IKcAction* KcActionManager::getAction(QString id)
{
    return m_actions.value(id);
}

void KcActionManager::addAction(IKcAction* action)
{
    QObject* object = action ? action->getObject() : nullptr;
    if (!object) {
        qWarning() << "KcActionManager: an action without object is not registered";
        return;
    }
    // The ID is read once, here: a later change does not move the entry, and a second action with
    // the same ID replaces the first.
    m_actions.insert(object->property("ID").toString(), action);
    if (m_controller)
        m_controller->watchAction(action);
}

void KcActionManager::setHost(QObject* host)
{
    Q_UNUSED(host)
}

} // namespace Slatecore
