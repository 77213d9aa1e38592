#pragma once

#include "kcbasecustomaction.h"

class IKcClassRoomManager;

// A classroom begins an interaction: its user is marked as interacting.
class KcEventUserBeginInteractiveAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    explicit KcEventUserBeginInteractiveAction(IKcClassRoomManager* classroom);
    ~KcEventUserBeginInteractiveAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    IKcClassRoomManager* m_classRoomManager = nullptr;
};
