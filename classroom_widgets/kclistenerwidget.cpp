/*
 * Builds and runs a draggable video tile that can shrink to a strip and grow back. initWidget has
 * to run before a user is set or a button is handled, because it creates the child widgets those
 * paths use, and it takes over whatever size the tile has then. setIKcUser binds a user to the
 * video, the school label and the user card. The four push buttons share one slot, which tells
 * them apart by an id property. Dragging and restoring both use the area from setMoveArea to limit
 * the tile's position.
 */
#include "kclistenerwidget.h"

#include "kcclassroomwidgetconstants.h"
#include "kcuserinfowidget.h"

#include <ikcuser.h>
#include <kcbasevideowidget.h>
#include <kcwidgetscale.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace KcClassroomWidgetConstants;
using KcWidgetScale::px;
using KcWidgetScale::styleNumber;

KcListenerWidget::KcListenerWidget(QWidget* parent)
    : QWidget(parent)
    , m_scale(KcWidgetScale::appScaleFactor())
{
    // A queued signal can only carry argument types that Qt's meta-type system knows by name, so
    // both types are registered before this object makes its first connection.
    qRegisterMetaType<IKcUser*>("IKcUser*");
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
}

// The id is stored as a property on the button, and slotClickButton reads it back to choose the
// action. The parent is m_backWidget, so that must exist before the first call.
QPushButton* KcListenerWidget::makeRoundButton(const char* id, const char* picture, int size)
{
    auto* button = new QPushButton(m_backWidget);
    button->setProperty(kIdProperty, QLatin1String(id));
    button->setFixedSize(size, size);
    button->setIcon(QIcon(QLatin1String(picture)));
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QString::fromLatin1(kTileRoundStyle).arg(styleNumber(kTileRound * m_scale)));
    return button;
}

void KcListenerWidget::initWidget()
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    // No layout on the tile itself resizes the background, so it is fixed to the tile's present
    // size here, and minimise and restore have to set its size by hand.
    m_backWidget->setFixedSize(size());
    m_backWidget->setStyleSheet(QLatin1String(kTileStyle));

    // Created before the buttons and the card, so it lies beneath these siblings. It stays out of
    // the layout, which lets the two rows float over the picture.
    m_videoTile = new KcBaseVideoWidget(m_backWidget);
    m_videoTile->setFixedSize(size());
    m_videoTile->initWidget();
    const int videoMargin = px(kTileVideoMargin, m_scale);
    m_videoTile->setMargins(videoMargin, videoMargin, videoMargin, videoMargin);
    m_videoTile->setVideoStreamType(false, true);

    const int rowMargin = px(kTileRowMargin, m_scale);
    m_audioButton = makeRoundButton(kSwapButtonId, kAudioClosed, px(kTileAudioSize, m_scale));
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(rowMargin, 0, 0, 0);
    topRow->setSpacing(0);
    topRow->addWidget(m_audioButton);
    topRow->addStretch();

    const int buttonSize = px(kTileButtonSize, m_scale);
    m_minButton = makeRoundButton(kMinButtonId, kListenerMin, buttonSize);

    m_schoolButton = new QPushButton(m_backWidget);
    m_schoolButton->setObjectName(QStringLiteral("videoWidgetUserInfoBtn"));
    m_schoolButton->setFixedHeight(buttonSize);
    m_schoolButton->setProperty(kIdProperty, QLatin1String(kSchoolButtonId));
    m_schoolButton->setIcon(QIcon(QLatin1String(kSchoolLogo)));
    m_schoolButton->setIconSize(QSize(buttonSize, buttonSize));
    m_schoolButton->setText(QObject::tr("ID_SCHOOL_UNKNOWN"));
    m_schoolButton->adjustSize();
    m_schoolButton->setStyleSheet(QString::fromLatin1(kTileSchoolStyle)
                                      .arg(styleNumber(kTileRound * m_scale), styleNumber(kTileFontSize * m_scale)));

    m_userCard = new KcUserInfoWidget(m_backWidget);
    m_userCard->setFixedSize(px(kTileCardWidth, m_scale), px(kTileCardHeight, m_scale));
    m_userCard->setObjectName(QStringLiteral("userInfoWiget"));
    m_userCard->initWidget();
    m_userCard->setUserNameAllShow(false);
    m_userCard->setStyleSheet(QLatin1String(kTileCardStyle));
    // The card and the school button share one place in the bottom row and are shown in turn,
    // which works because a hidden widget takes no space in a layout. The minimise and restore
    // buttons form a second such pair.
    m_userCard->hide();

    m_restoreButton = makeRoundButton(kRestoreButtonId, kListenerRestore, buttonSize);
    m_restoreButton->hide();

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(rowMargin, 0, rowMargin, 0);
    bottomRow->setSpacing(0);
    bottomRow->addWidget(m_schoolButton);
    bottomRow->addWidget(m_userCard);
    bottomRow->addStretch();
    bottomRow->addWidget(m_minButton);
    bottomRow->addWidget(m_restoreButton);

    // Kept as a member because minimise and restore change its margins. The stretch between the
    // two rows holds one at the top and the other at the bottom.
    m_mainLayout = new QVBoxLayout(m_backWidget);
    m_mainLayout->setContentsMargins(0, rowMargin, 0, rowMargin);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addLayout(topRow);
    m_mainLayout->addStretch();
    m_mainLayout->addLayout(bottomRow);

    for (QPushButton* button : {m_minButton, m_restoreButton, m_audioButton, m_schoolButton})
        connect(button, &QPushButton::clicked, this, &KcListenerWidget::slotClickButton);
    connect(m_userCard, &KcUserInfoWidget::signalUserInfoClicked, this, &KcListenerWidget::slotUserInfoWidgetClicked);
}

void KcListenerWidget::setIKcUser(IKcUser* user)
{
    if (!m_videoTile) {
        qWarning("KcListenerWidget: user set before initWidget");
        return;
    }
    m_videoTile->setIKcUser(user);
    // The old user's signal is dropped before the new one is connected, so setting the same user
    // twice still leaves one connection. m_user therefore has to keep its old value until the end
    // of the method.
    if (m_user)
        disconnect(m_user->getObject(), SIGNAL(signalNetworkQuality(NetworkQuality)), this,
                   SLOT(slotUserNetworkQuality(NetworkQuality)));
    if (user) {
        connect(user->getObject(), SIGNAL(signalNetworkQuality(NetworkQuality)), this,
                SLOT(slotUserNetworkQuality(NetworkQuality)));
        const QJsonObject info = user->getUserInfo();
        const QString school = info.value(QLatin1String(kSchoolKey)).toString();
        const QString room = info.value(QLatin1String(kRoomKey)).toString();
        // School "North" with room "3A" gives "North - 3A"; without a room the school name stands
        // alone.
        const QString label = room.isEmpty() ? school : QStringLiteral("%1 %2 %3").arg(school, QStringLiteral("-"), room);
        // The width is measured in the application's font, and a label that is too wide loses its
        // right end to an ellipsis.
        m_schoolButton->setText(label.isEmpty() ? QObject::tr("ID_SCHOOL_UNKNOWN")
                                                : QFontMetrics(QApplication::font())
                                                      .elidedText(label, Qt::ElideRight, px(kTileSchoolElide, m_scale)));
        m_userCard->setIKcUser(user);
    }
    m_user = user;
}

IKcUser* KcListenerWidget::getIKcUser()
{
    return m_user;
}

void KcListenerWidget::setMoveArea(int width, int height)
{
    m_moveArea = QSize(width, height);
}

void KcListenerWidget::setAudioBtnVisible(bool visible)
{
    // The wish is stored even when the button does not exist yet. restore reads it later, since
    // minimise hides the button whatever the wish was.
    m_audioButtonWanted = visible;
    if (m_audioButton)
        m_audioButton->setVisible(visible);
}

void KcListenerWidget::setCurAudioStatus(bool muted)
{
    if (m_audioButton)
        m_audioButton->setIcon(QIcon(QLatin1String(muted ? kAudioClosed : kAudioOpened)));
}

void KcListenerWidget::slotInternetStatusChanged(bool bNetWorkError)
{
    if (m_videoTile)
        m_videoTile->slotInternetStatusChanged(bNetWorkError);
}

void KcListenerWidget::slotUserNetworkQuality(NetworkQuality)
{
}

void KcListenerWidget::slotClickButton()
{
    // sender() is null when the slot is called directly and not through a signal, so it is checked
    // before its property is read.
    const QString id = sender() ? sender()->property(kIdProperty).toString() : QString();
    if (id == QLatin1String(kMinButtonId)) {
        minimise();
    } else if (id == QLatin1String(kRestoreButtonId)) {
        restore();
    } else if (id == QLatin1String(kSwapButtonId)) {
        if (m_user)
            emit signalSwapVideoStream(m_user);
    } else if (id == QLatin1String(kSchoolButtonId)) {
        // The card decides whether it may be opened; if it refuses, the school button simply
        // stays.
        if (m_userCard->bAllowShowUserInfo()) {
            m_schoolButton->hide();
            m_userCard->show();
        }
    }
}

void KcListenerWidget::slotUserInfoWidgetClicked()
{
    m_userCard->hide();
    m_schoolButton->show();
}

// The school button or the card, whichever is showing, stays in the strip beside the restore
// button. The background and the tile both need the new size, as neither follows the other.
void KcListenerWidget::minimise()
{
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_minButton->hide();
    m_audioButton->hide();
    m_videoTile->hide();
    m_restoreButton->show();
    const QSize strip(px(kTileMinWidth, m_scale), px(kTileMinHeight, m_scale));
    m_backWidget->setFixedSize(strip);
    setFixedSize(strip);
}

void KcListenerWidget::restore()
{
    const int rowMargin = px(kTileRowMargin, m_scale);
    m_mainLayout->setContentsMargins(0, rowMargin, 0, rowMargin);
    m_audioButton->setVisible(m_audioButtonWanted);
    m_minButton->show();
    m_videoTile->show();
    m_restoreButton->hide();
    // The full size comes from the constants, not from the size the tile had in initWidget. The
    // video keeps the size it was given there, as it was only hidden.
    const QSize full(px(kTileWidth, m_scale), px(kTileHeight, m_scale));
    m_backWidget->setFixedSize(full);
    setFixedSize(full);
    // The full tile stays inside the move area.
    const int maxX = m_moveArea.width() - full.width();
    const int maxY = m_moveArea.height() - full.height();
    // Growing leaves the top left corner in place, so only the right and bottom edges can newly
    // cross the area. With an area 1000 wide and a tile 300 wide, a strip at x 850 moves to 700,
    // while one at 200 keeps its x.
    if (x() > maxX || y() > maxY)
        move(std::min(x(), maxX), std::min(y(), maxY));
}

void KcListenerWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // pos() is relative to the parent while globalPos() is relative to the screen. The offset
    // absorbs the parent's origin, so subtracting it from a later globalPos() gives a position
    // that move() can use directly.
    m_dragOffset = event->globalPos() - pos();
    event->accept();
}

void KcListenerWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Checking the buttons as well keeps the tile from following the pointer when no button is
    // held but m_dragging is still set.
    if (m_dragging && event->buttons() != Qt::NoButton) {
        const QPoint target = event->globalPos() - m_dragOffset;
        // Lower bound first: a tile larger than the area ends at the negative upper bound.
        const int x = std::min(std::max(target.x(), 0), m_moveArea.width() - width());
        // With an area 600 high and a tile 200 high, a target of 450 becomes 400 and a target of
        // -30 becomes 0.
        const int y = std::min(std::max(target.y(), 0), m_moveArea.height() - height());
        move(x, y);
    }
    QWidget::mouseMoveEvent(event);
}

void KcListenerWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}
