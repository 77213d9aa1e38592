#pragma once

#include "kcparameteronlyaction.h"

class IKcActionManager;
class IKcClassRoomManager;

// Triggered for a course reservation (an invitation); keeps its parameters only.
class KcReservationAction : public KcParameterOnlyAction
{
    Q_OBJECT

public:
    KcReservationAction(IKcActionManager* actions, IKcClassRoomManager* classroom, QObject* parent);
    ~KcReservationAction() override;

private:
    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
};
