/*
 * Keeps raised hands as a list of user pointers matched by uid, and separately counts the hands
 * that are up now.
 */
#include "kchandupqueue.h"

#include "ikcclassroommanager.h"
#include "ikcuser.h"

void KcHandupQueue::raise(IKcUser* user)
{
    if (user)
        m_users.prepend(user);
}

void KcHandupQueue::remove(IKcUser* user)
{
    if (!user)
        return;
    const int uid = user->getUid();
    for (int i = 0; i < m_users.size(); ++i) {
        if (m_users.at(i) && m_users.at(i)->getUid() == uid) {
            // Only the newest entry goes: from [A, B, A], removing A leaves [B, A].
            m_users.removeAt(i);
            return;
        }
    }
}

int KcHandupQueue::raisedCount(IKcClassRoomManager* manager)
{
    if (!manager)
        return 0;
    int count = 0;
    const auto users = manager->getUsers();
    for (IKcUser* user : users) {
        if (user && user->isHandup())
            ++count;
    }
    return count;
}
