/*
 * Keeps a map from id to action: addAction files an action under the id it has at that moment and
 * then tells the controller, and getAction looks it up.
 */
#include "kcactionmanager.h"

#include "ikcaction.h"
#include "ikcframeuseractionscontroller.h"

#include <QVariant>

#ifdef KC_ACTION_BASE_NAMESPACE
namespace KC_ACTION_BASE_NAMESPACE {
#endif

KcActionManager::KcActionManager(IKcFrameUserActionsController* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
}

KcActionManager::~KcActionManager() = default;

IKcAction* KcActionManager::getAction(QString id)
{
    // An unknown id gives null, so callers must test the result.
    return m_actions.value(id, nullptr);
}

void KcActionManager::addAction(IKcAction* action)
{
    if (!action)
        return;
    QObject* object = action->getObject();
    if (!object)
        return;
    // The key is fixed now: renaming the action later does not move it.
    const QString id = object->property("ID").toString();
    // A second action with the same id takes the place of the first.
    m_actions.insert(id, action);
    if (m_controller)
        m_controller->watchAction(action);
}

#ifdef KC_ACTION_BASE_NAMESPACE
} // namespace KC_ACTION_BASE_NAMESPACE
#endif
