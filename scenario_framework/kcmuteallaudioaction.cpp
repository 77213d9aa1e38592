/*
 * Calls muteAudio(true) on each user the classroom manager lists except the local one, then emits
 * one signal for the whole round. Each way of triggering ends in the same slot.
 */
#include "kcmuteallaudioaction.h"

#include "ikcclassroommanager.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"

KcMuteAllAudioAction::KcMuteAllAudioAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network,
                                           QObject* parent)
    : KcBaseCustomAction(parent)
    , m_classRoomManager(classroom)
    , m_network(network)
    , m_httpRequester(network ? network->getHttpRequester() : nullptr)
{
    setText(tr("ID_SCENARIO_LISTENER_MUTEALLAUDIO"));
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcMuteAllAudioAction::slotTriggered));
}

KcMuteAllAudioAction::~KcMuteAllAudioAction() = default;

void KcMuteAllAudioAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
    slotTriggered();
}

void KcMuteAllAudioAction::triggerAction()
{
    slotTriggered();
}

void KcMuteAllAudioAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
    slotTriggered();
}

void KcMuteAllAudioAction::slotTriggered()
{
    if (!m_classRoomManager)
        return;
    IKcUser* local = m_classRoomManager->getLocalUser();
    const QMap<unsigned, IKcUser*> users = m_classRoomManager->getUsers();
    // The local user is recognised by pointer, so if getLocalUser() gives null, no listed user is
    // spared. The other pointers are used unchecked and have to be valid.
    for (IKcUser* user : users) {
        if (user != local)
            user->muteAudio(true);
    }
    // Emitted even when there was nobody else to mute, but not without a classroom manager.
    emit signalMuteAllAudio();
}
