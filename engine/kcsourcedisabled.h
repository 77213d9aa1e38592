#pragma once

class QObject;
class IKcClassRoomManager;

// The disabled path shared by the sources whose device or address cannot be used: the local tile
// is told there is no picture, the local video is muted 1500 ms later (context: source) and
// "videoSourceEnable" becomes false.
void kcSourceDisabled(QObject* source, IKcClassRoomManager* classroom);
