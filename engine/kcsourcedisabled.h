#pragma once

#include <QTimer>

class QObject;
class IKcClassRoomManager;

// The disabled path shared by the sources whose device or address cannot be used: the local tile
// is told there is no picture, the local video is muted 1500 ms later and "videoSourceEnable"
// becomes false. The owning source cancels the pending mute when it starts or stops again, so a
// quick switch to another source is not muted by the old one.
class KcSourceDisabled
{
public:
    explicit KcSourceDisabled(QObject* source);

    void enter(IKcClassRoomManager* classroom);
    void cancel();

private:
    QTimer m_muteTimer;
    IKcClassRoomManager* m_classroom = nullptr;
};
