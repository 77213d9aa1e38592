/*
 * Owns the video wall, a plain pointer deleted with this object, and follows the screen count.
 * Until a wall exists, show and hide do nothing.
 */
#include "kcspeakervideowall.h"

#include "ikcclassroommanager.h"
#include "kcextendscreenthumbnail.h"
#include "kcscreenlayout.h"

KcSpeakerVideoWall::~KcSpeakerVideoWall()
{
    delete m_wall;
}

bool KcSpeakerVideoWall::ensure()
{
    if (!m_wall)
        m_wall = KcExtendScreenThumbnail::createForSecondScreen();
    return m_wall != nullptr;
}

void KcSpeakerVideoWall::screensChanged(bool leaving, const QList<int>& uids, IKcClassRoomManager* manager)
{
    KcScreenLayout* screens = KcScreenLayout::instance();
    if (screens->screenCount() < 2) {
        hide();
        return;
    }
    if (m_wall) {
        // The wall starts where the available width of screen 0 ends.
        m_wall->move(screens->availableGeometry(0).width(), 0);
        m_wall->show();
        return;
    }
    // ensure() runs first, so a wall is made even while leaving; it just stays without users.
    if (!ensure() || leaving || !manager)
        return;
    for (int uid : uids) {
        if (IKcUser* user = manager->getUser(static_cast<unsigned>(uid)))
            m_wall->addUser(user);
    }
}

void KcSpeakerVideoWall::show()
{
    if (m_wall)
        m_wall->show();
}

void KcSpeakerVideoWall::hide()
{
    if (m_wall)
        m_wall->hide();
}
