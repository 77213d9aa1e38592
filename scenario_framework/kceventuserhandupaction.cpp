/*
 * Accepts hand-up events and keeps the latest one as property info, but its slot is empty, so no
 * user or screen changes.
 */
#include "kceventuserhandupaction.h"

#include "kcactionids.h"

KcEventUserHandupAction::KcEventUserHandupAction(IKcClassRoomManager* classroom)
    : KcBaseCustomAction(nullptr)
    , m_classRoomManager(classroom)
{
    // Fixed here, which is why the factory can ignore the id it is given.
    setID(QLatin1String(KcActionIds::UserHandup));
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcEventUserHandupAction::slotTriggered));
}

KcEventUserHandupAction::~KcEventUserHandupAction() = default;

void KcEventUserHandupAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcEventUserHandupAction::triggerAction()
{
    slotTriggered();
}

void KcEventUserHandupAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcEventUserHandupAction::slotTriggered()
{
}
