#pragma once

#include "kcbasecustomaction.h"

class IKcClassRoomManager;
class IKcUser;

// A classroom left the channel or went offline: tells the screens, and when run through
// triggerAction() also marks the user's status.
class KcEventUserLeaveAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    explicit KcEventUserLeaveAction(IKcClassRoomManager* classroom);
    ~KcEventUserLeaveAction() override;

    // Announces the leave at once, on the caller's thread, without a status change.
    void triggerAction(const QJsonObject& info) override;
    // Sets the status, then announces, on the caller's thread.
    void triggerAction() override;

signals:
    void signalOnUserLeave(IKcUser* user);
    void signalOnUserOffLine(IKcUser* user);
    void signalThreadTriggerer(QJsonObject info);

public slots:
    void slotTriggered(bool check);
    void slotTriggered();
    void slotThreadTrigger(QJsonObject info);

private:
    // The user the message names and its reason; null when the manager holds no such user.
    IKcUser* leavingUser(const QJsonObject& info, int* reason);
    void announce(IKcUser* user, int reason);

    IKcClassRoomManager* m_classRoomManager = nullptr;
};
