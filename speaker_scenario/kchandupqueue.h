#pragma once

#include <QList>

class IKcClassRoomManager;
class IKcUser;

// The classrooms whose hands went up, newest first. A classroom that raises twice is listed
// twice; one lowering takes one entry away. The count the teacher sees is not this list's
// length but the number of users whose hand flag is set (raisedCount).
class KcHandupQueue
{
public:
    void raise(IKcUser* user);
    // Removes the first entry with the user's uid; nothing when there is none.
    void remove(IKcUser* user);
    void clear() { m_users.clear(); }
    QList<IKcUser*> users() const { return m_users; }

    static int raisedCount(IKcClassRoomManager* manager);

private:
    QList<IKcUser*> m_users;
};
