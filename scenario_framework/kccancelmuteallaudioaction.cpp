/*
 * Unmutes the users the classroom manager lists and then emits one signal. Triggers from JSON,
 * from code and from the QAction all end in the slot without arguments.
 */
#include "kccancelmuteallaudioaction.h"

#include "ikcclassroommanager.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"

KcCancelMuteAllAudioAction::KcCancelMuteAllAudioAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network,
                                                       QObject* parent)
    : KcBaseCustomAction(parent)
    , m_classRoomManager(classroom)
    , m_network(network)
    , m_httpRequester(network ? network->getHttpRequester() : nullptr)
{
    setText(tr("ID_SCENARIO_LISTENER_CANCELMUTEALLAUDIO"));
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcCancelMuteAllAudioAction::slotTriggered));
}

KcCancelMuteAllAudioAction::~KcCancelMuteAllAudioAction() = default;

void KcCancelMuteAllAudioAction::triggerAction(const QJsonObject& info)
{
    // Stores the parameters without routing, so an "eventid" in info does not change this action's
    // id.
    replacePropertyInfo(info);
    slotTriggered();
}

void KcCancelMuteAllAudioAction::triggerAction()
{
    slotTriggered();
}

void KcCancelMuteAllAudioAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcCancelMuteAllAudioAction::slotTriggered()
{
    if (!m_classRoomManager)
        return;
    // Holding the map by value keeps the loop steady even if unmuting changes the manager's own
    // list.
    const QMap<unsigned, IKcUser*> users = m_classRoomManager->getUsers();
    for (IKcUser* user : users)
        user->muteAudio(false);
    // Also emitted when the map is empty, but not without a manager.
    emit signalCancelMuteAllAudio();
}
