/*
 * Turns a leave message into a signal carrying the user it names. Every route finds the user
 * through leavingUser() and ends in announce(). The JSON overload of triggerAction() works on the
 * message it is handed, while the other routes to slotTriggered() read the property info stored
 * earlier and set the status first. A message that names an unknown user, or has a reason other
 * than left or offline, emits nothing.
 */
#include "kceventuserleaveaction.h"

#include "ikcclassroommanager.h"
#include "ikcuser.h"
#include "kcengineeventconstants.h"
#include "kcengineeventmessage.h"

KcEventUserLeaveAction::KcEventUserLeaveAction(IKcClassRoomManager* classroom)
    : KcBaseCustomAction(nullptr)
    , m_classRoomManager(classroom)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcEventUserLeaveAction::slotTriggered));
    // With the default connection type, an emission from another thread is queued and the slot
    // runs in the thread this action lives in.
    connect(this, &KcEventUserLeaveAction::signalThreadTriggerer, this, &KcEventUserLeaveAction::slotThreadTrigger);
}

KcEventUserLeaveAction::~KcEventUserLeaveAction() = default;

void KcEventUserLeaveAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotThreadTrigger(info);
}

void KcEventUserLeaveAction::triggerAction()
{
    slotTriggered();
}

void KcEventUserLeaveAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcEventUserLeaveAction::slotTriggered()
{
    int reason = -1;
    IKcUser* user = leavingUser(propertyInfo(), &reason);
    if (!user)
        return;
    // The status changes before the signal goes out, so a directly connected slot already reads
    // the new one.
    if (reason == KcEngineEvent::ReasonLeft)
        user->setStatus(UserStatusLeft);
    else if (reason == KcEngineEvent::ReasonOffline)
        user->setStatus(UserStatusOffline);
    announce(user, reason);
}

void KcEventUserLeaveAction::slotThreadTrigger(QJsonObject info)
{
    int reason = -1;
    if (IKcUser* user = leavingUser(info, &reason))
        announce(user, reason);
}

IKcUser* KcEventUserLeaveAction::leavingUser(const QJsonObject& info, int* reason)
{
    const KcEngineEventMessage message(info);
    *reason = message.number(KcEngineEvent::KeyReason);
    return m_classRoomManager ? m_classRoomManager->getUser(message.uid()) : nullptr;
}

void KcEventUserLeaveAction::announce(IKcUser* user, int reason)
{
    if (reason == KcEngineEvent::ReasonLeft)
        emit signalOnUserLeave(user);
    else if (reason == KcEngineEvent::ReasonOffline)
        emit signalOnUserOffLine(user);
}
