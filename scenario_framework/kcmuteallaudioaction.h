/*
 * An action that mutes through the classroom manager it was built with; the JSON it may be
 * triggered with is stored but does not influence who is muted.
 */
#pragma once

#include "kcbasecustomaction.h"

class IKcClassRoomManager;
class IKcHttpRequester;
class IKcNetWorkManager;

// Mutes the audio of every classroom of the lesson but this one.
class KcMuteAllAudioAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcMuteAllAudioAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network, QObject* parent);
    ~KcMuteAllAudioAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

signals:
    void signalMuteAllAudio();

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    // The destructor does not delete this pointer, and the manager has to outlive the action.
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcNetWorkManager* m_network = nullptr;
    IKcHttpRequester* m_httpRequester = nullptr;
};
