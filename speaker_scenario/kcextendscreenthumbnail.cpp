/*
 * Builds the 2x2 wall once and then switches it between two states: the grid, and one big tile
 * that takes the grid's place in the same outer layout. Users are given to tiles by role and order
 * of arrival, and later calls find them again by asking the tiles, which hold the user pointers.
 * The order is scale property, window size, initWidget, then users; before initWidget, users and
 * interactions are ignored. m_bigTile and m_interacting change together, and an interaction ends
 * by deleting the big tile and showing the grid again.
 */
#include "kcextendscreenthumbnail.h"

#include "ikcuser.h"
#include "kcextendscreenconstants.h"
#include "kcextendscreenthumbnailwidget.h"
#include "kcscreenlayout.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace KcExtendScreenConst;

KcExtendScreenThumbnail::KcExtendScreenThumbnail(QWidget* parent, double scale)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_scale(scale)
    , m_screenRect(KcScreenLayout::instance()->geometry(1))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// Fixed steps, no interpolation: 1366 gives 0.8, 1367 to 3839 give 1.0, and 3840 or more gives
// 2.0.
double KcExtendScreenThumbnail::scaleForWidth(int width)
{
    if (width >= 3840)
        return 2.0;
    if (width < 1367)
        return 0.8;
    return 1.0;
}

KcExtendScreenThumbnail* KcExtendScreenThumbnail::createForSecondScreen()
{
    KcScreenLayout* screens = KcScreenLayout::instance();
    if (screens->screenCount() < 2)
        return nullptr;
    const QRect second = screens->geometry(1);
    const double scale = scaleForWidth(second.width());
    // The tiles read the scale when they are built.
    qApp->setProperty(kScaleProperty, scale);
    auto* wall = new KcExtendScreenThumbnail(nullptr, scale);
    // initWidget derives the tile sizes from width() and height(), so the size must be fixed
    // before it runs.
    wall->setFixedSize(second.size());
    wall->move(screens->availableGeometry(0).width(), 0);
    wall->initWidget();
    return wall;
}

void KcExtendScreenThumbnail::initWidget()
{
    if (m_outerLayout)
        return;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameExtend"));
    frame->setGeometry(QRect(QPoint(0, 0), m_screenRect.size()));
    frame->setStyleSheet(QString::fromLatin1(kFrameStyle));

    m_tileContainer = new QWidget(this);
    m_tileContainer->setFixedHeight(height() - px(kBottomBand));
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(px(kGridSpacing));
    m_grid->setAlignment(Qt::AlignCenter);
    // At 1920x1080 and scale 1.0 a tile is (1920 - 274) / 2 = 823 by (1080 - 90) / 2 = 495. Two
    // rows and the gap make 2 * 495 + 14 = 1004, which is the container's height.
    const QSize tileSize((width() - px(kWidthTaken)) / 2, (height() - px(kHeightTaken)) / 2);
    for (int i = 0; i < kTileCount; ++i) {
        auto* tile = new KcExtendScreenThumbnailWidget(nullptr);
        // The tile builds its video and labels from its own size, so this must precede its
        // initWidget.
        tile->setFixedSize(tileSize);
        tile->initWidget();
        tiles.append(tile);
        m_grid->addWidget(tile, i / 2, i % 2);
    }
    // The tiles were created as parentless windows; setting the layout makes them children of the
    // container, which then owns them.
    m_tileContainer->setLayout(m_grid);

    m_outerLayout = new QVBoxLayout(this);
    m_outerLayout->setContentsMargins(px(kSideMargin), 0, px(kSideMargin), 0);
    m_outerLayout->setSpacing(0);
    m_outerLayout->setAlignment(Qt::AlignCenter);
    m_outerLayout->addWidget(m_tileContainer);
}

void KcExtendScreenThumbnail::addUser(IKcUser* user)
{
    if (!user || tiles.size() < kTileCount)
        return;
    if (user->getRole() == 0) {
        tiles.at(0)->setIKcUser(user);
        tiles.at(0)->setSignalVisible(true);
        return;
    }
    // Listeners take the first free tile from 1 on. With all three taken, a further listener is
    // not shown.
    for (int i = 1; i < kTileCount; ++i) {
        IKcUser* shown = tiles.at(i)->getIKcUser();
        if (shown == user)
            return;
        if (!shown) {
            tiles.at(i)->setIKcUser(user);
            return;
        }
    }
}

void KcExtendScreenThumbnail::clearUsers()
{
    for (KcExtendScreenThumbnailWidget* tile : qAsConst(tiles)) {
        if (!tile->getIKcUser())
            continue;
        // The tile's overlays do not follow a null user, so each is hidden by hand.
        // setSchoolVisible hides the user card as well.
        tile->setIKcUser(nullptr);
        tile->setSignalVisible(false);
        tile->setAudioVisible(false);
        tile->slotUserHandup(false);
        tile->setSchoolVisible(false);
    }
}

void KcExtendScreenThumbnail::startInteractive(IKcUser* user)
{
    if (!user)
        return;
    showBigTile(user);
}

void KcExtendScreenThumbnail::showBigTile(IKcUser* user)
{
    if (!m_outerLayout)
        return;
    m_interacting = true;
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_tileContainer->hide();
    if (!m_bigTile) {
        m_bigTile = new KcExtendScreenThumbnailWidget(nullptr);
        // initWidget comes first because setIKcUser does nothing without the video. setBigMode
        // follows setIKcUser, which shows the audio icon for a listener and writes the school name
        // at the small width; big mode overrides both.
        m_bigTile->initWidget();
        m_bigTile->setIKcUser(user);
        m_bigTile->setBigMode(true);
        m_bigTile->setNetworkState(m_online);
        m_outerLayout->addWidget(m_bigTile);
    }
    for (KcExtendScreenThumbnailWidget* tile : qAsConst(tiles)) {
        if (tile->getIKcUser())
            tile->slotUserHandup(false);
    }
}

void KcExtendScreenThumbnail::endInteractive(IKcUser* user)
{
    if (!m_bigTile || !user)
        return;
    // Cuts the user's signal connections and takes the user from the video before the tile is
    // destroyed. Deleting the tile also removes it from the layout.
    m_bigTile->setIKcUser(nullptr);
    delete m_bigTile;
    m_bigTile = nullptr;
    m_tileContainer->show();
    m_outerLayout->setContentsMargins(px(kSideMargin), 0, px(kSideMargin), 0);
    if (m_outerLayout->indexOf(m_tileContainer) < 0)
        m_outerLayout->addWidget(m_tileContainer);
    m_interacting = false;
}

void KcExtendScreenThumbnail::changeUser(IKcUser* oldUser, IKcUser* newUser)
{
    if (!oldUser || !newUser)
        return;
    // Compared by uid, so oldUser may be a different object from the one the tile holds.
    const int oldUid = oldUser->getUid();
    for (KcExtendScreenThumbnailWidget* tile : qAsConst(tiles)) {
        IKcUser* shown = tile->getIKcUser();
        if (!shown || shown->getUid() != oldUid)
            continue;
        tile->setIKcUser(nullptr);
        tile->setIKcUser(newUser);
        // setIKcUser only connects to later changes, so the new user's present mute and hand state
        // are copied here.
        tile->slotOnAudioMuted(newUser->isAudioMuted());
        tile->slotUserHandup(newUser->isHandup());
        tile->setInfoUser(newUser);
    }
}

void KcExtendScreenThumbnail::setNetworkState(bool online)
{
    // Remembered so that a big tile created later starts with the last reported state.
    m_online = online;
    if (!m_interacting) {
        if (!tiles.isEmpty())
            tiles.at(0)->setNetworkState(online);
    } else if (m_bigTile) {
        showBigTile(m_bigTile->getIKcUser());
    }
}
