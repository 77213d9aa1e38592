#pragma once

#include "kcscenariospeaker_global.h"

#include <QList>
#include <QListWidget>
#include <QMap>
#include <QVector>

class IKcActionManager;
class IKcClassRoomManager;
class IKcUser;
class KcThumbnailListItem;

// The control panel's scrolling list of four video tiles: tile 0 for the speaker classroom, tiles
// 1 to 3 for listener classrooms in the order they get one. Placing a listener makes it a
// broadcaster; at most one tile's source pop-up is open.
class KCSCENARIOSPEAKER_EXPORT KcThumbnailList : public QListWidget
{
    Q_OBJECT

public:
    explicit KcThumbnailList(QWidget* parent = nullptr);

    void setIKcActionManager(IKcActionManager* manager) { m_actionManager = manager; }
    void setIKcClassRoomManager(IKcClassRoomManager* manager) { m_classRoomManager = manager; }

    void initItems();
    // Four new empty tiles.
    void resetItems();
    void addUser(IKcUser* user);
    // newUser takes oldUser's tile; nothing when either is null or oldUser has no tile.
    void changeUser(IKcUser* oldUser, IKcUser* newUser);
    QList<int> getThumbnailUids() const { return m_uidMap.keys(); }
    void setAllHandupVisible(bool visible);
    void hideSourcePopup();

    KcThumbnailListItem* tile(int index) const { return m_tiles.value(index); }

signals:
    void signalStartInteractive(IKcUser* user);
    void signalSpeakerSwitchUser(IKcUser* user);
    void signalOpenNetCanvas();
    void signalOnVisualizer(IKcUser* user);
    void signalSwitchVideoSource(QString sourceId, IKcUser* user);
    void signalUserViewChanged(QString sType, IKcUser* user);

public slots:
    void slotSwitchVideoBtn(int uid, bool isShow);

private:
    double m_scale = 1.0;
    IKcActionManager* m_actionManager = nullptr;
    IKcClassRoomManager* m_classRoomManager = nullptr;
    QMap<int, KcThumbnailListItem*> m_uidMap;
    QVector<KcThumbnailListItem*> m_tiles;
    KcThumbnailListItem* m_popupTile = nullptr;
};
