#pragma once

#include "kcbasecustomaction.h"

class IKcClassRoomManager;

// A hand-up event of the real-time classroom. The screens follow hand-ups through the course's
// messages, so running it changes nothing.
class KcEventUserHandupAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    explicit KcEventUserHandupAction(IKcClassRoomManager* classroom);
    ~KcEventUserHandupAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    IKcClassRoomManager* m_classRoomManager = nullptr;
};
