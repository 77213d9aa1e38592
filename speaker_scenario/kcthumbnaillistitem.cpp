/*
 * Lays out one tile's video and overlay controls, and turns clicks on them into calls on the user
 * or signals for the list. initWidget has to run once before a user is set or a button is touched,
 * because it creates the widgets involved. setIKcUser then binds a user, whose later changes
 * arrive through the slots linked by connectUser. Source choices go from the pop-up's buttons
 * through chooseSource, except the canvas, which has its own latch in m_canvasOpening. The tile's
 * own push buttons share slotButtonClicked, which tells them apart by an id property.
 */
#include "kcthumbnaillistitem.h"

#include "ikcclassroommanager.h"
#include "ikcuser.h"
#include "kcbasevideowidget.h"
#include "kcqualityicon.h"
#include "kcschooltext.h"
#include "kcsignalwidget.h"
#include "kcsourcepopup.h"
#include "kcthumbnailconstants.h"
#include "kctoolbutton.h"
#include "kcuserinfowidget.h"
#include "kcwidgetscale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcThumbnailConstants;
using KcWidgetScale::px;

namespace {

bool appFlag(const char* name)
{
    // A property that was never set yields an invalid QVariant, which reads as false.
    return QCoreApplication::instance()->property(name).toBool();
}

} // namespace

KcThumbnailListItem::KcThumbnailListItem(QWidget* parent)
    : QWidget(parent)
{
    m_scale = KcWidgetScale::appScaleFactor();
    // connectUser links signals by their text signatures. Qt can deliver these types across
    // threads through such links only when they are registered under the same names.
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
    qRegisterMetaType<UserStatus>("UserStatus");
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("KcVideoItemWidget"));
    setStyleSheet(QString::fromLatin1(kTileStyle));
}

QString KcThumbnailListItem::scaled(const char* style) const
{
    // Fills the first two placeholders of the style; at a scale of 1.5 they become 6 and 3.
    return QString::fromLatin1(style).arg(4 * m_scale).arg(2 * m_scale);
}

// Sizes are unscaled and the product is cut to whole pixels: 26 by 24 at a scale of 1.25 gives 32
// by 30. The button starts hidden, and setIKcUser or a slot shows it later. A null id leaves the
// property unset, for a button that slotButtonClicked need not recognise.
QPushButton* KcThumbnailListItem::overlayButton(const char* id, int width, int height, const QString& style)
{
    auto* button = new QPushButton(this);
    button->setFixedSize(int(width * m_scale), int(height * m_scale));
    if (id)
        button->setProperty(kIdProperty, QString::fromLatin1(id));
    button->setStyleSheet(style);
    button->hide();
    return button;
}

void KcThumbnailListItem::initWidget(QJsonObject info)
{
    // width and height arrive already multiplied by the scale, so they are not scaled again as the
    // button sizes below are. A missing value reads as 0.
    m_videoWidget = new KcBaseVideoWidget(this);
    m_videoWidget->setFixedSize(int(info.value(QStringLiteral("width")).toDouble()),
                                int(info.value(QStringLiteral("height")).toDouble()));
    m_videoWidget->initWidget();

    m_signalButton = overlayButton(kSignalButtonId, 26, 24,
                                   QString::fromLatin1(kTileSignalStyle)
                                       .arg(4 * m_scale)
                                       .arg(2 * m_scale)
                                       .arg(QLatin1String(kDefaultSignalIcon)));
    m_handupMark = overlayButton(nullptr, 28, 24, QString::fromLatin1(kTileHandStyle).arg(2 * m_scale));
    m_handupMark->setObjectName(QStringLiteral("videoWidgetHandUpBtn"));
    m_moreButton = overlayButton(kMoreButtonId, 28, 24, scaled(kTileMoreStyle));
    // Lets eventFilter see this button lose focus, which closes the pop-up.
    m_moreButton->installEventFilter(this);
    m_audioButton = overlayButton(kAudioButtonId, 28, 24, QString::fromLatin1(kTileAudioClosedStyle).arg(2 * m_scale));
    m_switchButton = overlayButton(kSwitchButtonId, 28, 24, scaled(kTileSwitchStyle));

    m_schoolBar = new QPushButton(this);
    m_schoolBar->setObjectName(QStringLiteral("videoWidgetUserInfoBtn"));
    m_schoolBar->setFixedSize(int(kTileVideoWidth * m_scale), int(24 * m_scale));
    m_schoolBar->setProperty(kIdProperty, QString::fromLatin1(kSchoolButtonId));
    m_schoolBar->adjustSize();
    m_schoolBar->setStyleSheet(QString::fromLatin1(kTileSchoolBarStyle));
    m_schoolBar->hide();

    m_userCard = new KcUserInfoWidget(this);
    m_userCard->setFixedSize(int(kTileVideoWidth * m_scale), int(24 * m_scale));
    m_userCard->setObjectName(QStringLiteral("userInfoWiget"));
    m_userCard->initWidget();
    m_userCard->setUserNameAllShow(false);
    m_userCard->setStyleSheet(QString::fromLatin1(kTileCardStyle));
    m_userCard->hide();

    auto* logo = new QLabel(m_schoolBar);
    logo->setFixedSize(int(24 * m_scale), int(24 * m_scale));
    logo->setStyleSheet(QString::fromLatin1(kSchoolLogoStyle));
    m_schoolLabel = new QLabel(m_schoolBar);
    m_schoolLabel->setFixedHeight(int(24 * m_scale));
    m_schoolLabel->setText(QObject::tr("ID_SCHOOL_UNKNOWN"));
    m_schoolLabel->adjustSize();
    m_schoolLabel->setStyleSheet(QString::fromLatin1(kSchoolLabelStyle).arg(14 * m_scale));
    auto* schoolLayout = new QHBoxLayout(m_schoolBar);
    schoolLayout->setContentsMargins(px(4, m_scale), 0, 0, 0);
    schoolLayout->setSpacing(0);
    schoolLayout->addWidget(logo);
    schoolLayout->addWidget(m_schoolLabel);

    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(px(6, m_scale), 0, px(12, m_scale), 0);
    topRow->setSpacing(0);
    topRow->addWidget(m_signalButton);
    topRow->addWidget(m_audioButton);
    topRow->addSpacing(px(12, m_scale));
    topRow->addWidget(m_handupMark);
    topRow->addStretch();
    topRow->addWidget(m_switchButton);
    topRow->addSpacing(px(12, m_scale));
    topRow->addWidget(m_moreButton);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(0);
    // The school bar and the user card share this place. Both start hidden, and the click slots
    // hide one as they show the other; a hidden widget takes no room in the layout.
    bottomRow->addWidget(m_schoolBar);
    bottomRow->addWidget(m_userCard);
    bottomRow->addStretch();

    // Only an exact match selects the listener pop-up; a missing or different type gets the plain
    // tile kind.
    const bool listener = info.value(QLatin1String(kInfoType)).toString() == QLatin1String(kTypeListener);
    m_popup = new KcSourcePopup(listener ? KcSourcePopup::Kind::ListenerTile : KcSourcePopup::Kind::Tile, m_scale, this);
    connect(m_popup->button(QString::fromLatin1(kSourceDesktop)), &facet::KcToolButton::signalButtonClicked, this,
            &KcThumbnailListItem::slotScreenVideoBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceTeacher)), &facet::KcToolButton::signalButtonClicked, this,
            &KcThumbnailListItem::slotSpeakerVideoBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceStudent)), &facet::KcToolButton::signalButtonClicked, this,
            &KcThumbnailListItem::slotStudentVideoBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceCanvas)), &facet::KcToolButton::signalButtonClicked, this,
            &KcThumbnailListItem::slotCanvasBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceBooth)), &facet::KcToolButton::signalButtonClicked, this,
            &KcThumbnailListItem::slotBoothVideoBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceRecorded)), &facet::KcToolButton::signalButtonClicked, this,
            &KcThumbnailListItem::slotRecordBroadcastBtnClicked);
    auto* popupRow = new QHBoxLayout;
    popupRow->setContentsMargins(0, 0, px(12, m_scale), 0);
    popupRow->setSpacing(0);
    popupRow->addStretch();
    popupRow->addWidget(m_popup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, px(6, m_scale), px(6, m_scale), px(12, m_scale));
    layout->setSpacing(0);
    layout->addLayout(topRow);
    layout->addSpacing(px(2, m_scale));
    layout->addLayout(popupRow);
    layout->addStretch();
    layout->addLayout(bottomRow);

    // The raised-hand mark is left out because it only displays a state and has no click action.
    for (QPushButton* button : {m_audioButton, m_switchButton, m_schoolBar, m_moreButton})
        connect(button, &QPushButton::clicked, this, &KcThumbnailListItem::slotButtonClicked);
    // The signal button is named in the click table as well.
    connect(m_signalButton, &QPushButton::clicked, this, &KcThumbnailListItem::slotButtonClicked);
    connect(m_userCard, &KcUserInfoWidget::signalUserInfoClicked, this, &KcThumbnailListItem::slotUserInfoWidgetClicked);
}

// Makes or removes the links between the user's object and this tile's slots. The flag is not
// named connect, as it is in the header, because that would hide the QObject::connect called
// below. A user without an object is skipped.
void KcThumbnailListItem::connectUser(IKcUser* user, bool connecting)
{
    QObject* object = user->getObject();
    if (!object)
        return;
    // One table serves both directions, so whatever was connected is also disconnected. A signal
    // added here needs a slot with matching argument types, since text signatures are checked only
    // at run time.
    const struct
    {
        const char* signal;
        const char* slot;
    } links[] = {
        {SIGNAL(signalOnAudioMuted(bool)), SLOT(slotOnAudioMuted(bool))},
        {SIGNAL(signalNetworkQuality(NetworkQuality)), SLOT(slotUserNetworkQuality(NetworkQuality))},
        {SIGNAL(signalOnUserHandup(bool)), SLOT(slotUserHandup(bool))},
        {SIGNAL(signalUserStatus(UserStatus)), SLOT(slotOnUserStatusChanged(UserStatus))},
        {SIGNAL(signalSwitchVideo(QString)), SLOT(slotOnSwitchVideo(QString))},
    };
    for (const auto& link : links) {
        if (connecting)
            connect(object, link.signal, this, link.slot);
        else
            disconnect(object, link.signal, this, link.slot);
    }
}

void KcThumbnailListItem::setIKcUser(IKcUser* user)
{
    // The previous user is unlinked first. Setting the same user twice would otherwise double each
    // connection and run the slots twice per signal.
    if (m_user)
        connectUser(m_user, false);
    if (user) {
        const int role = user->getRole();
        // Role 0 gets the signal button without microphone or switch buttons, and role 1 gets
        // those two. Other roles leave the visibility of the buttons as it was. The raised-hand
        // mark starts hidden for both roles, so a caller has to set it again if the hand is
        // already up.
        if (role == 0) {
            m_signalButton->show();
            m_audioButton->hide();
            m_handupMark->hide();
            m_switchButton->hide();
            m_schoolBar->show();
            m_moreButton->show();
        } else if (role == 1) {
            m_audioButton->show();
            m_audioButton->setEnabled(true);
            m_handupMark->hide();
            m_switchButton->show();
            m_schoolBar->show();
            m_moreButton->show();
        }
        connectUser(user, true);
        m_schoolLabel->setText(KcSchoolText::shown(user->getUserInfo(), kTileSchoolElide));
        m_userCard->setIKcUser(user);
        // Comes after the role branch, which enables the microphone button, so that a user who has
        // already left ends up with it disabled.
        applyStatus(user->getStatus());
    }
    m_videoWidget->setIKcUser(user);
    m_user = user;
}

void KcThumbnailListItem::setHandupVisible(bool visible)
{
    m_handupMark->setVisible(visible);
}

void KcThumbnailListItem::setUserCardVisible(bool visible)
{
    m_userCard->setVisible(visible);
}

// Statuses other than active and left change nothing. Leaving hides the pop-up directly and emits
// no signalShowAudioVideoBtn, so the list may still point to this tile as the open one.
void KcThumbnailListItem::applyStatus(UserStatus status)
{
    if (status == UserStatusActive) {
        m_audioButton->setEnabled(true);
        m_moreButton->setEnabled(true);
    } else if (status == UserStatusLeft) {
        m_audioButton->setEnabled(false);
        m_moreButton->setEnabled(false);
        m_popup->hide();
    }
}

// Keeps the look of the more button and the pop-up in step, then reports the change so that the
// list can close another tile's pop-up. The report needs a uid, so a tile without a user stays
// silent.
void KcThumbnailListItem::showSourcePopup(bool show)
{
    m_moreButton->setStyleSheet(scaled(show ? kTileMoreOpenStyle : kTileMoreStyle));
    m_popup->setVisible(show);
    if (m_user)
        emit signalShowAudioVideoBtn(m_user->getUid(), show);
}

// Reads the current source and the available ones from the user at the time of the call;
// slotButtonClicked does this just before it toggles the pop-up.
void KcThumbnailListItem::refreshSourceButtons()
{
    if (!m_user)
        return;
    m_popup->setCurrentSource(m_user->getCurrentVideoSource());
    m_popup->enableSources(m_user->getVideoSourceList());
}

void KcThumbnailListItem::setCurrentSource(QString sourceId)
{
    m_popup->setCurrentSource(sourceId);
}

void KcThumbnailListItem::resetCanvasButton()
{
    // Releases the latch set by slotCanvasBtnClicked; until then further canvas clicks do not emit
    // signalOpenNetCanvas.
    m_canvasOpening = false;
    facet::KcToolButton* canvas = m_popup->button(QString::fromLatin1(kSourceCanvas));
    canvas->renewIcon(QString::fromLatin1(kCanvasNormal));
    canvas->setButtonTextStyle(false);
    canvas->setStyleSheet(QString::fromLatin1(kCellSelectedStyle));
}

void KcThumbnailListItem::slotOnAudioMuted(bool mute)
{
    m_audioButton->setStyleSheet(QString::fromLatin1(mute ? kTileAudioClosedStyle : kTileAudioOpenedStyle).arg(2 * m_scale));
}

void KcThumbnailListItem::slotOnSwitchVideo(QString sScenario)
{
    // The current source comes from the signal's argument, while the list of available ones is
    // read from the user again.
    setCurrentSource(sScenario);
    if (m_user)
        m_popup->enableSources(m_user->getVideoSourceList());
}

void KcThumbnailListItem::slotUserInfoWidgetClicked()
{
    // Reverses the school branch of slotButtonClicked: the card gives way to the school bar. The
    // signal carries m_user even when it is null.
    emit signalUserViewChanged(QString::fromLatin1(kShowSchool), m_user);
    m_userCard->hide();
    m_schoolBar->show();
}

void KcThumbnailListItem::slotOnUserStatusChanged(UserStatus status)
{
    applyStatus(status);
}

void KcThumbnailListItem::slotButtonClicked()
{
    // sender() is null when the slot is called directly rather than by a signal; the id is then
    // empty.
    const QString id = sender() ? sender()->property(kIdProperty).toString() : QString();
    if (id == QLatin1String(kAudioButtonId)) {
        // Only the request is made here. The icon changes in slotOnAudioMuted, when the user
        // reports its new state.
        if (m_user)
            m_user->muteAudio(!m_user->isAudioMuted());
    } else if (id == QLatin1String(kSwitchButtonId)) {
        if (m_user)
            emit signalSwitchUser(m_user);
    } else if (id == QLatin1String(kSignalButtonId)) {
        // m_signalWindow turns null by itself once the window is destroyed, so a new window is
        // made and connected to the manager then. While it exists, a click only sizes and shows it
        // again, without a second connection.
        if (!m_signalWindow) {
            m_signalWindow = new KcSignalWidget(nullptr, m_scale, true);
            if (m_classRoomManager && m_classRoomManager->getObject())
                connect(m_classRoomManager->getObject(), SIGNAL(signalSignalInfo(QJsonObject)), m_signalWindow,
                        SLOT(slotSignalInfo(QJsonObject)));
        }
        m_signalWindow->setFixedSize(int(kSignalWindowWidth * m_scale), int(kSignalWindowHeight * m_scale));
        m_signalWindow->show();
    } else if (id == QLatin1String(kMoreButtonId)) {
        // The sources are refreshed before the toggle, so the pop-up opens with current choices. A
        // hidden pop-up gives true and opens; a shown one gives false and closes.
        refreshSourceButtons();
        showSourcePopup(m_popup->isHidden());
    } else if (id == QLatin1String(kSchoolButtonId)) {
        // The swap to the user card happens only when the card permits it; otherwise the school
        // bar stays and no signal goes out.
        if (m_userCard->bAllowShowUserInfo()) {
            emit signalUserViewChanged(QString::fromLatin1(kShowUser), m_user);
            m_schoolBar->hide();
            m_userCard->show();
        }
    }
}

void KcThumbnailListItem::slotUserNetworkQuality(NetworkQuality networkQuality)
{
    // The whole style is rebuilt because the icon is its third placeholder; the first two must
    // match the values given in initWidget.
    m_signalButton->setStyleSheet(QString::fromLatin1(kTileSignalStyle)
                                      .arg(4 * m_scale)
                                      .arg(2 * m_scale)
                                      .arg(KcQualityIcon::forReceiving(networkQuality)));
}

void KcThumbnailListItem::slotUserHandup(bool isHandup)
{
    m_handupMark->setVisible(isHandup);
}

void KcThumbnailListItem::chooseSource(const char* sourceId, bool allowed, bool keepPrevious)
{
    // A blocked choice or a missing user skips only the switch. Receivers of the signal therefore
    // cannot take it as proof that the source changed, and must accept a null user.
    if (allowed && m_user)
        m_user->switchVideoSource(QString::fromLatin1(sourceId), keepPrevious);
    emit signalSwitchVideoSource(QString::fromLatin1(sourceId), m_user);
}

void KcThumbnailListItem::slotScreenVideoBtnClicked()
{
    // Unlike the camera choices below, the desktop is not held back by kLocalVideoMute.
    chooseSource(kSourceDesktop, !appFlag(kVisualizerRunning), false);
}

void KcThumbnailListItem::slotSpeakerVideoBtnClicked()
{
    chooseSource(kSourceTeacher, !appFlag(kVisualizerRunning) && !appFlag(kLocalVideoMute), false);
}

void KcThumbnailListItem::slotStudentVideoBtnClicked()
{
    chooseSource(kSourceStudent, !appFlag(kVisualizerRunning) && !appFlag(kLocalVideoMute), false);
}

void KcThumbnailListItem::slotBoothVideoBtnClicked()
{
    // The booth is the one source that passes true for keepPrevious, and the only one here also
    // blocked by kOnNetCanvas.
    chooseSource(kSourceBooth, !appFlag(kOnNetCanvas) && !appFlag(kVisualizerRunning) && !appFlag(kLocalVideoMute), true);
}

void KcThumbnailListItem::slotRecordBroadcastBtnClicked()
{
    chooseSource(kSourceRecorded, !appFlag(kVisualizerRunning) && !appFlag(kLocalVideoMute), false);
}

void KcThumbnailListItem::slotCanvasBtnClicked()
{
    // The latch makes the open request go out once: a second click before resetCanvasButton skips
    // this block and only reports the choice below. No switchVideoSource call is made for the
    // canvas.
    if (!appFlag(kVisualizerRunning) && !m_canvasOpening) {
        m_canvasOpening = true;
        emit signalOpenNetCanvas();
        facet::KcToolButton* canvas = m_popup->button(QString::fromLatin1(kSourceCanvas));
        canvas->renewIcon(QString::fromLatin1(kCanvasHover));
        canvas->setButtonTextStyle(true);
        canvas->setStyleSheet(QString::fromLatin1(kCellSelectedStyle));
    }
    emit signalSwitchVideoSource(QString::fromLatin1(kSourceCanvas), m_user);
}

void KcThumbnailListItem::mousePressEvent(QMouseEvent* event)
{
    // Remembers where the left button went down, for the comparison in mouseReleaseEvent. The base
    // handler ignores the event, which lets it travel on to the parent widget.
    if (event->buttons() & Qt::LeftButton)
        m_pressPos = event->pos();
    QWidget::mousePressEvent(event);
}

// Starts an interaction only if the pointer is at the same height as at the press: down at y 40
// and up at y 41 counts as scrolling, while a sideways move does not matter. The user must also be
// active and have a role other than 0.
void KcThumbnailListItem::mouseReleaseEvent(QMouseEvent* event)
{
    // A vertical move scrolled the list: no interaction.
    if (event->pos().y() == m_pressPos.y() && m_user && m_user->getStatus() == UserStatusActive
        && m_user->getRole() != 0)
        emit signalBeginInteractive(m_user);
    // Runs for each release that reaches the tile, whether or not an interaction began, so a click
    // beside the pop-up closes it.
    showSourcePopup(false);
    QWidget::mouseReleaseEvent(event);
}

bool KcThumbnailListItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_moreButton && event->type() == QEvent::FocusOut)
        showSourcePopup(false);
    // The base filter returns false, so the button still handles its own focus change.
    return QObject::eventFilter(watched, event);
}
