/*
 * Declares the action's trigger entries, the slots they lead to and the signal that follows the
 * unmuting.
 */
#pragma once

#include "kcbasecustomaction.h"

class IKcClassRoomManager;
class IKcHttpRequester;
class IKcNetWorkManager;

// Unmutes the audio of every classroom of the lesson, this one included.
class KcCancelMuteAllAudioAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcCancelMuteAllAudioAction(IKcClassRoomManager* classroom, IKcNetWorkManager* network, QObject* parent);
    ~KcCancelMuteAllAudioAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

signals:
    // Emitted once per run, after muteAudio(false) has been called on the listed users.
    void signalCancelMuteAllAudio();

public slots:
    void slotTriggered(bool check);
    void slotTriggered();

private:
    // May be null; a trigger then does nothing.
    IKcClassRoomManager* m_classRoomManager = nullptr;
    IKcNetWorkManager* m_network = nullptr;
    // Fetched once in the constructor, and null when there is no network centre.
    IKcHttpRequester* m_httpRequester = nullptr;
};
