/*
 * Builds the tiles, binds users to them and forwards their signals to whoever owns the list.
 * m_tiles keeps the tiles by position, while m_uidMap finds the tile of a placed user by uid;
 * addUser and changeUser keep that map in step with what the tiles show. The class room manager
 * has to be set before initItems, because each tile receives it there, and addUser does nothing
 * until the tiles exist. The tiles report their pop-ups back through slotSwitchVideoBtn.
 */
#include "kcthumbnaillist.h"

#include "ikcuser.h"
#include "kcsourcepopup.h"
#include "kcthumbnailconstants.h"
#include "kcthumbnaillistitem.h"
#include "kcuserinfowidget.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollBar>

using namespace KcThumbnailConstants;

KcThumbnailList::KcThumbnailList(QWidget* parent)
    : QListWidget(parent)
{
    const QVariant scale = QCoreApplication::instance()->property("scalefactor");
    if (scale.isValid())
        m_scale = scale.toDouble();
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("KcThumbnailList"));
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setStyleSheet(QString::fromLatin1(kListStyle));
    verticalScrollBar()->setStyleSheet(QString::fromLatin1(kListScrollStyle));
}

void KcThumbnailList::initItems()
{
    // Position decides the type: index 0 becomes the speaker tile and the rest listener tiles,
    // which addUser relies on. Nothing is cleared here, so a filled list has to go through
    // resetItems.
    for (int i = 0; i < kTileCount; ++i) {
        auto* item = new QListWidgetItem;
        item->setSizeHint(QSize(int(kTileWidth * m_scale), int(kTileHeight * m_scale)));
        auto* tile = new KcThumbnailListItem;
        tile->setIKcClassRoomManager(m_classRoomManager);
        const QJsonObject info {
            {QLatin1String(kInfoType), QLatin1String(i == 0 ? kTypeSpeaker : kTypeListener)},
            {QStringLiteral("width"), kTileVideoWidth * m_scale},
            {QStringLiteral("height"), kTileVideoHeight * m_scale},
        };
        tile->initWidget(info);
        connect(tile, &KcThumbnailListItem::signalShowAudioVideoBtn, this, &KcThumbnailList::slotSwitchVideoBtn);
        connect(tile, &KcThumbnailListItem::signalBeginInteractive, this, &KcThumbnailList::signalStartInteractive);
        connect(tile, &KcThumbnailListItem::signalSwitchUser, this, &KcThumbnailList::signalSpeakerSwitchUser);
        connect(tile, &KcThumbnailListItem::signalOpenNetCanvas, this, &KcThumbnailList::signalOpenNetCanvas);
        connect(tile, &KcThumbnailListItem::signalOnVisualizer, this, &KcThumbnailList::signalOnVisualizer);
        connect(tile, &KcThumbnailListItem::signalSwitchVideoSource, this, &KcThumbnailList::signalSwitchVideoSource);
        connect(tile, &KcThumbnailListItem::signalUserViewChanged, this, &KcThumbnailList::signalUserViewChanged);
        addItem(item);
        // Must follow initWidget, since setIKcUser uses the video widget created there.
        tile->setIKcUser(nullptr);
        setItemWidget(item, tile);
        m_tiles.append(tile);
    }
}

void KcThumbnailList::resetItems()
{
    m_uidMap.clear();
    // The tiles go with their items: forget them first.
    m_tiles.clear();
    m_popupTile = nullptr;
    clear();
    initItems();
}

void KcThumbnailList::addUser(IKcUser* user)
{
    if (!user || m_tiles.size() < kTileCount)
        return;
    if (user->getRole() == 0) {
        KcThumbnailListItem* speaker = m_tiles.at(0);
        // An occupied speaker tile keeps its user; a further role 0 user is neither shown nor
        // entered in the map.
        if (!speaker->getIKcUser()) {
            m_uidMap.insert(user->getUid(), speaker);
            speaker->setIKcUser(user);
        }
        return;
    }
    // The first empty tile takes the user: with tile 1 taken and tile 2 empty, a new user lands in
    // tile 2. When other users hold all the listener tiles, the loop ends without placing anyone.
    for (int i = 1; i < kTileCount; ++i) {
        KcThumbnailListItem* tile = m_tiles.at(i);
        IKcUser* shown = tile->getIKcUser();
        if (shown == user) {
            user->switchRole(0);
            return;
        }
        if (!shown) {
            if (user->getStatus() == UserStatusActive)
                user->switchRole(0);
            tile->setIKcUser(user);
            m_uidMap.insert(user->getUid(), tile);
            return;
        }
    }
}

void KcThumbnailList::changeUser(IKcUser* oldUser, IKcUser* newUser)
{
    if (!oldUser || !newUser)
        return;
    KcThumbnailListItem* tile = m_uidMap.value(oldUser->getUid());
    if (!tile)
        return;
    oldUser->switchRole(1);
    newUser->switchRole(0);
    tile->setIKcUser(nullptr);
    tile->setIKcUser(newUser);
    // setIKcUser does not read the mute or raised-hand state, so both are copied from newUser
    // after it.
    tile->slotOnAudioMuted(newUser->isAudioMuted());
    tile->setHandupVisible(newUser->isHandup());
    // Removing before inserting keeps the tile mapped even when both users have the same uid.
    m_uidMap.remove(oldUser->getUid());
    m_uidMap.insert(newUser->getUid(), tile);
    tile->schoolBar()->show();
    tile->setUserCardVisible(false);
    tile->userCard()->setIKcUser(newUser);
}

void KcThumbnailList::setAllHandupVisible(bool visible)
{
    for (KcThumbnailListItem* tile : qAsConst(m_uidMap))
        tile->setHandupVisible(visible);
}

void KcThumbnailList::hideSourcePopup()
{
    if (m_popupTile)
        m_popupTile->showSourcePopup(false);
}

void KcThumbnailList::slotSwitchVideoBtn(int uid, bool isShow)
{
    if (!isShow) {
        m_popupTile = nullptr;
        return;
    }
    KcThumbnailListItem* opened = m_uidMap.value(uid);
    // showSourcePopup(false) emits signalShowAudioVideoBtn, which re-enters this slot and clears
    // m_popupTile, so the new tile is stored only afterwards. The isHidden check skips a pop-up
    // that applyStatus hid without a signal.
    if (m_popupTile && m_popupTile != opened && !m_popupTile->sourcePopup()->isHidden())
        m_popupTile->showSourcePopup(false);
    m_popupTile = opened;
}
