/*
 * Files actions under the ID property of their QObject and finds them again by that text.
 */
#include "kcactionsmanager.h"

#include "ikcaction.h"
#include "ikcframeuseractionscontroller.h"

#include <QDebug>
#include <QVariant>

KcActionsManager::KcActionsManager(IKcFrameUserActionsController* userActions, QObject* parent)
    : QObject(parent)
    , m_userActions(userActions)
{
}

KcActionsManager::~KcActionsManager() = default;

IKcAction* KcActionsManager::getAction(QString id)
{
    // Null for an id that was not registered.
    return m_actions.value(id, nullptr);
}

void KcActionsManager::addAction(IKcAction* action)
{
    QObject* object = action ? action->getObject() : nullptr;
    if (!object) {
        qDebug() << "KcActionsManager: an action without object is not registered";
        return;
    }
    // The ID is read only now, so it has to be set before registering; a second action with the
    // same ID replaces the first.
    m_actions.insert(object->property("ID").toString(), action);
    if (m_userActions)
        m_userActions->watchAction(action);
}

void KcActionsManager::setHost(QObject*)
{
}
