#pragma once

#include <QList>

class IKcClassRoomManager;
class KcExtendScreenThumbnail;

// Keeps the teaching screen's video wall on the second screen of the screen layout: made when
// a second screen is there, moved back and shown when it comes again, hidden when it goes.
class KcSpeakerVideoWall
{
public:
    KcSpeakerVideoWall() = default;
    ~KcSpeakerVideoWall();
    KcSpeakerVideoWall(const KcSpeakerVideoWall&) = delete;
    KcSpeakerVideoWall& operator=(const KcSpeakerVideoWall&) = delete;

    KcExtendScreenThumbnail* wall() const { return m_wall; }
    // Makes the wall when two screens exist and it is missing; true when a wall exists after.
    bool ensure();
    // The screens changed. A wall made now is filled with the known users of uids unless
    // the class is being left.
    void screensChanged(bool leaving, const QList<int>& uids, IKcClassRoomManager* manager);
    void show();
    void hide();

private:
    KcExtendScreenThumbnail* m_wall = nullptr;
};
