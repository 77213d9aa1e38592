/*
 * Sorts incoming engine messages by the "type" inside "property" and passes them on as signals or
 * to the join and leave actions. Both triggerAction() versions merely emit signalThreadTriggerer;
 * its connected slot does the sorting. A message of an unknown kind is dropped without a log
 * entry.
 */
#include "kceventreceviemsgaction.h"

#include "ikcactionmanager.h"
#include "kcactionids.h"
#include "kcengineeventconstants.h"
#include "kcengineeventmessage.h"

KcEventRecevieMsgAction::KcEventRecevieMsgAction(IKcClassRoomManager* classroom, IKcActionManager* actions)
    : KcBaseCustomAction(nullptr)
    , m_classRoomManager(classroom)
    , m_actionManager(actions)
{
    setID(QLatin1String(KcActionIds::ReceiveMessage));
    // The default connection type compares threads at emit time: from another thread the call is
    // queued to the thread this object lives in, from the same thread it runs at once.
    connect(this, &KcEventRecevieMsgAction::signalThreadTriggerer, this, &KcEventRecevieMsgAction::slotThreadTrigger);
}

KcEventRecevieMsgAction::~KcEventRecevieMsgAction() = default;

void KcEventRecevieMsgAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    // The message travels as the signal's argument, so a queued call handles its own message even
    // if a later trigger has replaced the stored one.
    emit signalThreadTriggerer(info);
}

void KcEventRecevieMsgAction::triggerAction()
{
    emit signalThreadTriggerer(propertyInfo());
}

void KcEventRecevieMsgAction::slotThreadTrigger(QJsonObject info)
{
    using namespace KcEngineEvent;
    const KcEngineEventMessage message(info);
    const int uid = int(message.uid());
    const QString kind = message.text(KeyType);

    if (message.topType() == QLatin1String(MsgStroke))
        emit onNetCanvasNewStroke(info);

    // For example, "property" with type "ID_USER_HANDUP", uid 7 and isHandup true emits
    // onRecevieHandupMsg(7, true). Flags that are missing arrive as false.
    if (kind == QLatin1String(MsgHandup))
        emit onRecevieHandupMsg(uid, message.flag(KeyIsHandup));
    else if (kind == QLatin1String(MsgSwitchRole))
        emit onRecevieSetRoleMsg(uid, message.flag(KeyIsBroadcaster), message.flag(KeyIsMuteAudio),
                                 message.flag(KeyIsMuteVideo));
    else if (kind == QLatin1String(MsgInteractive))
        emit onRecevieInteractiveMsg(uid, message.flag(KeyIsBegin), message.flag(KeyIsBroadcaster),
                                     message.flag(KeyIsMuteAudio), message.flag(KeyIsMuteVideo));
    else if (kind == QLatin1String(MsgClassOver))
        emit onRecevieClassOverMsg();
    else if (kind == QLatin1String(MsgJoinSuccess))
        runAction(KcActionIds::UserJoin, info);
    else if (kind == QLatin1String(MsgLeaved))
        runAction(KcActionIds::UserLeave, info);
    else if (kind == QLatin1String(MsgStartNetCanvas))
        emit onOpenNetCanvas(info);
    else if (kind == QLatin1String(MsgStopNetCanvas))
        emit onCloseNetCanvas(info);
    else if (kind == QLatin1String(MsgStroke))
        emit onNetCanvasNewStroke(info);
}

void KcEventRecevieMsgAction::runAction(const char* id, const QJsonObject& info)
{
    // The whole message is passed on, since the join action reads "property"."uid" from it itself.
    // Without a manager or a registered action the event is dropped.
    if (IKcAction* action = m_actionManager ? m_actionManager->getAction(QLatin1String(id)) : nullptr)
        action->triggerAction(info);
}
