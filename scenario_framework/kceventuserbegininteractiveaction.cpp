/*
 * Marks the user named by an engine event as interacting. The event is stored as property info
 * first, and the slot then reads the uid from it, so triggering without a message repeats the last
 * one.
 */
#include "kceventuserbegininteractiveaction.h"

#include "ikcclassroommanager.h"
#include "ikcuser.h"
#include "kcengineeventconstants.h"
#include "kcengineeventmessage.h"

KcEventUserBeginInteractiveAction::KcEventUserBeginInteractiveAction(IKcClassRoomManager* classroom)
    : KcBaseCustomAction(nullptr)
    , m_classRoomManager(classroom)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcEventUserBeginInteractiveAction::slotTriggered));
}

KcEventUserBeginInteractiveAction::~KcEventUserBeginInteractiveAction() = default;

void KcEventUserBeginInteractiveAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcEventUserBeginInteractiveAction::triggerAction()
{
    slotTriggered();
}

void KcEventUserBeginInteractiveAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcEventUserBeginInteractiveAction::slotTriggered()
{
    if (!m_classRoomManager)
        return;
    // An event without a valid uid asks for user 0. When no user is found the event is ignored;
    // none is created here, unlike in the join action.
    if (IKcUser* user = m_classRoomManager->getUser(KcEngineEventMessage(propertyInfo()).uid()))
        user->setStatus(UserStatus(KcEngineEvent::StatusInteracting));
}
