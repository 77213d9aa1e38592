/*
 * Hands the parent to its base and keeps two manager pointers, which it does not delete.
 */
#include "kcreservationaction.h"

KcReservationAction::KcReservationAction(IKcActionManager* actions, IKcClassRoomManager* classroom, QObject* parent)
    : KcParameterOnlyAction(parent)
    , m_actionManager(actions)
    , m_classRoomManager(classroom)
{
}

KcReservationAction::~KcReservationAction() = default;
