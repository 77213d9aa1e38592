#pragma once

#include "kcbasecustomaction.h"

class IKcActionManager;
class IKcClassRoomManager;

// Dispatches a message received through the engine by its kind: hand-ups, interactions, role
// switches, class over and the whiteboard become signals for the screens; joins and leaves run
// the join and leave actions. May be triggered on an SDK thread; the work runs on the GUI thread.
class KcEventRecevieMsgAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcEventRecevieMsgAction(IKcClassRoomManager* classroom, IKcActionManager* actions);
    ~KcEventRecevieMsgAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

signals:
    void signalThreadTriggerer(QJsonObject info);
    void onRecevieHandupMsg(int uid, bool isHandup);
    void onRecevieInteractiveMsg(int uid, bool isBegin, bool isBroadcaster, bool isMuteAudio, bool isMuteVideo);
    void onRecevieSetRoleMsg(int uid, bool isBroadcaster, bool isMuteAudio, bool isMuteVideo);
    void onRecevieClassOverMsg();
    void onOpenNetCanvas(QJsonObject json);
    void onCloseNetCanvas(QJsonObject json);
    void onNetCanvasNewStroke(QJsonObject json);

public slots:
    void slotThreadTrigger(QJsonObject info);

private:
    void runAction(const char* id, const QJsonObject& info);

    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcActionManager* m_actionManager = nullptr;
};
