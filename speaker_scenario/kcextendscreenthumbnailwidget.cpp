/*
 * Lays a classroom's overlays over its video and keeps them in step with the user it shows.
 * initWidget builds the widgets once, at the size the tile has then; until it has run, the other
 * calls have no visible effect. setIKcUser connects the user's mute, hand and network signals to
 * the slots, which restyle or show the icons, and passes the user on to the video and the user
 * card. The bottom row holds either the school logo and label or the user card. The scale taken in
 * the constructor feeds all the sizes.
 */
#include "kcextendscreenthumbnailwidget.h"

#include "ikcuser.h"
#include "kcbasevideowidget.h"
#include "kcextendscreenconstants.h"
#include "kcqualityicon.h"
#include "kcschooltext.h"
#include "kcscreenlayout.h"
#include "kcuserinfowidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace KcExtendScreenConst;

// The scale is read once, here; a later change of the property does not reach an existing tile.
KcExtendScreenThumbnailWidget::KcExtendScreenThumbnailWidget(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_scale(qApp->property(kScaleProperty).toDouble())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Registered by name so that the network quality signal can also be delivered through a queued
    // connection.
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
}

void KcExtendScreenThumbnailWidget::initWidget()
{
    if (m_video)
        return;
    // Created before the icons and labels so that it lies beneath them: Qt stacks later siblings
    // on top.
    m_video = new KcBaseVideoWidget(this);
    m_video->setFixedSize(size());
    m_video->initWidget();

    // Icons start hidden. A hidden widget takes no room in a box layout, so the visible ones move
    // up to the left.
    auto icon = [this](const QString& style) {
        auto* label = new QLabel(this);
        label->setFixedSize(px(kIconSize), px(kIconSize));
        label->setStyleSheet(style);
        label->hide();
        return label;
    };
    m_signalIcon = icon(QString::fromLatin1(kSignalStyle));
    m_audioIcon = icon(QString::fromLatin1(kAudioStyle).arg(2 * m_scale).arg(QString::fromLatin1(kAudioClosed)));
    m_handupIcon = icon(QString::fromLatin1(kHandupStyle).arg(2 * m_scale));
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(px(kTopRowLeft), 0, 0, 0);
    topRow->setSpacing(0);
    topRow->addWidget(m_signalIcon);
    topRow->addWidget(m_audioIcon);
    topRow->addSpacing(px(kIconGap));
    topRow->addWidget(m_handupIcon);
    topRow->addStretch();

    m_schoolLogo = new QLabel(this);
    m_schoolLogo->setFixedSize(px(kLogoWidth), px(kBarHeight));
    m_schoolLogo->setStyleSheet(QString::fromLatin1(kSchoolLogoStyle));
    m_schoolLogo->hide();
    m_schoolLabel = new QLabel(tr("ID_SCHOOL_UNKNOWN"), this);
    // Logo and label together are as wide as the user card: at scale 1.0 an 823 pixel tile gives
    // 40 + 783. Either choice therefore fills the row.
    m_schoolLabel->setFixedSize(width() - px(kLogoWidth), px(kBarHeight));
    m_schoolLabel->setStyleSheet(QString::fromLatin1(kSchoolLabelStyle).arg(4 * m_scale).arg(kSchoolFont * m_scale));
    m_schoolLabel->hide();
    m_userCard = new KcUserInfoWidget(this);
    m_userCard->setFixedSize(width(), px(kBarHeight));
    m_userCard->setScaleFactor(m_scale);
    m_userCard->initWidget();
    m_userCard->setBigView();
    m_userCard->setUserNameAllShow(true);
    m_userCard->setStyleSheet(QString::fromLatin1(kUserCardStyle));
    m_userCard->hide();
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    bottomRow->addWidget(m_schoolLogo);
    bottomRow->addWidget(m_schoolLabel);
    bottomRow->addWidget(m_userCard);
    bottomRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, px(kTopRowLeft), 0, 0);
    layout->setSpacing(0);
    layout->addLayout(topRow);
    layout->addStretch();
    layout->addLayout(bottomRow);
}

void KcExtendScreenThumbnailWidget::setIKcUser(IKcUser* user)
{
    if (!m_video)
        return;
    // Drops every connection from the old user's object to this tile, so setting the same user
    // again does not make the slots run twice.
    if (m_user && m_user->getObject())
        m_user->getObject()->disconnect(this);
    if (user) {
        // Role 0 has no audio icon and role 1 has one; any other role leaves the icon as it was.
        if (user->getRole() == 0)
            m_audioIcon->hide();
        else if (user->getRole() == 1)
            m_audioIcon->show();
        m_schoolLogo->show();
        m_schoolLabel->show();
        m_userCard->hide();
        QObject* source = user->getObject();
        // getObject() gives a plain QObject, so the signals are named as strings and matched at
        // run time. Renaming a slot here breaks the connection without a compile error.
        connect(source, SIGNAL(signalOnAudioMuted(bool)), this, SLOT(slotOnAudioMuted(bool)));
        connect(source, SIGNAL(signalOnUserHandup(bool)), this, SLOT(slotUserHandup(bool)));
        connect(source, SIGNAL(signalNetworkQuality(NetworkQuality)), this, SLOT(slotUserNetworkQuality(NetworkQuality)));
    }
    // Must be set before showSchoolText, which reads the school from m_user.
    m_user = user;
    if (user) {
        showSchoolText(px(kSchoolWidth), true);
        m_userCard->setIKcUser(user);
    }
    // Null is passed on too, so the video does not keep a user that the tile has given up.
    m_video->setIKcUser(user);
}

IKcUser* KcExtendScreenThumbnailWidget::getIKcUser()
{
    return m_user;
}

// Writes the composed school text, shortened with an ellipsis to width pixels as measured in the
// application font. The flag selects the test for the "unknown" text: true looks only at
// defaultSchoolName, even if compose() returned something; false looks at the composed text
// itself. Without a user the info is empty.
void KcExtendScreenThumbnailWidget::showSchoolText(int width, bool unknownWhenNoSchool)
{
    const QJsonObject info = m_user ? m_user->getUserInfo() : QJsonObject();
    const QString text = KcSchoolText::compose(info);
    const bool unknown = unknownWhenNoSchool ? info.value(QStringLiteral("defaultSchoolName")).toString().isEmpty()
                                             : text.isEmpty();
    m_schoolLabel->setText(unknown ? tr("ID_SCHOOL_UNKNOWN")
                                   : QFontMetrics(QApplication::font()).elidedText(text, Qt::ElideRight, width));
}

void KcExtendScreenThumbnailWidget::setNetworkState(bool online)
{
    if (m_video)
        m_video->slotInternetStatusChanged(online);
}

void KcExtendScreenThumbnailWidget::setSignalVisible(bool visible)
{
    if (m_signalIcon)
        m_signalIcon->setVisible(visible);
}

void KcExtendScreenThumbnailWidget::setAudioVisible(bool visible)
{
    if (m_audioIcon)
        m_audioIcon->setVisible(visible);
}

void KcExtendScreenThumbnailWidget::setSchoolVisible(bool visible)
{
    if (!m_video)
        return;
    m_schoolLogo->setVisible(visible);
    m_schoolLabel->setVisible(visible);
    m_userCard->hide();
}

void KcExtendScreenThumbnailWidget::setBigMode(bool big)
{
    // There is no way back from big mode: false changes nothing, and the wall deletes the tile
    // when the interaction ends.
    if (!big || !m_video)
        return;
    m_audioIcon->hide();
    m_handupIcon->hide();
    const QRect screen = KcScreenLayout::instance()->geometry(1);
    // One pixel less each way: a 1920x1080 screen gives 1919x1079. The sizes below are taken from
    // this geometry, so it must be set first.
    setGeometry(screen.adjusted(0, 0, -1, -1));
    m_video->setVideoStreamType(false, false);
    m_video->setFixedSize(size());
    m_schoolLabel->setFixedSize(width() - px(kLogoWidth), px(kBarHeight));
    m_userCard->setFixedSize(width(), px(kBarHeight));
    m_userCard->setBackgroundSize(width(), px(kBarHeight));
    // Replaces the text that setIKcUser shortened for a grid tile: 588 design pixels instead of
    // 300.
    showSchoolText(px(kBigSchoolWidth), false);
    m_userCard->setIKcUser(m_user);
    show();
}

void KcExtendScreenThumbnailWidget::setInfoUser(IKcUser* user)
{
    if (m_userCard)
        m_userCard->setIKcUser(user);
}

void KcExtendScreenThumbnailWidget::setViewMode(QString type)
{
    if (!m_video)
        return;
    const bool school = type == QLatin1String(kShowSchool);
    if (!school && type != QLatin1String(kShowUser))
        return;
    // Both sides are set from one flag, so school and user card are never left visible together
    // here.
    m_schoolLogo->setVisible(school);
    m_schoolLabel->setVisible(school);
    m_userCard->setVisible(!school);
}

void KcExtendScreenThumbnailWidget::slotOnAudioMuted(bool mute)
{
    // Only the picture changes; whether the icon is visible is decided by setIKcUser,
    // setAudioVisible and setBigMode.
    if (m_audioIcon)
        m_audioIcon->setStyleSheet(QString::fromLatin1(kAudioStyle)
                                       .arg(2 * m_scale)
                                       .arg(QString::fromLatin1(mute ? kAudioClosed : kAudioOpened)));
}

void KcExtendScreenThumbnailWidget::slotUserHandup(bool handup)
{
    if (m_handupIcon)
        m_handupIcon->setVisible(handup);
}

void KcExtendScreenThumbnailWidget::slotUserNetworkQuality(NetworkQuality networkQuality)
{
    // Replaces the whole starting style of the icon. At scale 2.0 the radius is 8 and the padding
    // 4 pixels.
    if (m_signalIcon)
        m_signalIcon->setStyleSheet(QString::fromLatin1(kQualityStyle)
                                        .arg(4 * m_scale)
                                        .arg(2 * m_scale)
                                        .arg(KcQualityIcon::forMean(networkQuality)));
}
