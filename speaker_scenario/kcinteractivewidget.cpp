/*
 * Runs the floating interaction window: a video filling the window, with rows of buttons laid over
 * it. The window buttons share one slot, which tells them apart by an id property, while the
 * source buttons in the pop-up each have a slot that ends in chooseSource. User actions go to the
 * current user object or leave as signals; changes come back through the user's own signals, which
 * restyle the audio button and mark the source. The window must be sized, then initWidget called,
 * before a user is set, because the setters use the widgets without checking them.
 */
#include "kcinteractivewidget.h"

#include "ikcuser.h"
#include "kcbasevideowidget.h"
#include "kcschooltext.h"
#include "kcscreenlayout.h"
#include "kcsourcepopup.h"
#include "kcthumbnailconstants.h"
#include "kctoolbutton.h"
#include "kcwidgetscale.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcThumbnailConstants;
using KcWidgetScale::px;

KcInteractiveWidget::KcInteractiveWidget(QWidget* parent)
    : QWidget(parent)
{
    m_scale = KcWidgetScale::appScaleFactor();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::ClickFocus);
}

// Fills the two markers the button styles share: %1 gets 4 and %2 gets 8, times the scale. At
// scale 1.5 that is 6 and 12.
QString KcInteractiveWidget::scaled(const char* style) const
{
    return QString::fromLatin1(style).arg(4 * m_scale).arg(8 * m_scale);
}

// Makes a button whose id property decides what slotClickButton does with it, so a button with a
// new id also needs a branch there. A null objectName leaves the object unnamed.
QPushButton* KcInteractiveWidget::windowButton(const char* objectName, const char* id, const char* style)
{
    auto* button = new QPushButton(this);
    if (objectName)
        button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(px(kWindowButtonWidth, m_scale), px(kWindowButtonHeight, m_scale));
    button->setProperty(kIdProperty, QString::fromLatin1(id));
    button->setStyleSheet(scaled(style));
    return button;
}

// Call it once: it creates all child widgets and the window's layout without looking for existing
// ones.
void KcInteractiveWidget::initWidget()
{
    // The video is created first so that the buttons lie above it. It is not part of the layout;
    // resizeEvent keeps it at the window's size.
    m_videoWidget = new KcBaseVideoWidget(this);
    m_videoWidget->resize(size());
    m_videoWidget->initWidget();
    m_videoWidget->setMargins(2, 2, 2, 2);

    m_audioButton = windowButton(nullptr, kAudioButtonId, kWindowAudioClosedStyle);
    m_moreButton = windowButton(nullptr, kMoreButtonId, kWindowMoreStyle);
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(px(6, m_scale), 0, px(6, m_scale), 0);
    topRow->setSpacing(0);
    topRow->addWidget(m_audioButton);
    topRow->addStretch();
    topRow->addWidget(m_moreButton);

    m_schoolButton = new QPushButton(this);
    m_schoolButton->setObjectName(QStringLiteral("videoWidgetUserInfoBtn"));
    m_schoolButton->setFixedHeight(px(kWindowButtonHeight, m_scale));
    m_schoolButton->setProperty(kIdProperty, QString::fromLatin1(kSchoolButtonId));
    m_schoolButton->setIcon(QIcon(QString::fromLatin1(kSchoolLogo)));
    m_schoolButton->setIconSize(QSize(px(24, m_scale), px(24, m_scale)));
    m_schoolButton->setText(QObject::tr("ID_SCHOOL_UNKNOWN"));
    m_schoolButton->adjustSize();
    m_schoolButton->setStyleSheet(QString::fromLatin1(kWindowSchoolStyle)
                                      .arg(4 * m_scale)
                                      .arg(14 * m_scale)
                                      .arg(8 * m_scale)
                                      .arg(12 * m_scale));

    m_fullScreenButton = windowButton("videoWidgetExSwapBtn", kFullScreenId, kWindowFullStyle);
    m_restoreButton = windowButton("normalBtn", kExitFullScreenId, kWindowRestoreStyle);
    // Restore and full-screen buttons sit side by side in the row, and setFullScreen shows one and
    // hides the other. The window starts in its normal state.
    m_restoreButton->hide();
    m_closeButton = windowButton("videoWidgetExCloseBtn", kCloseId, kWindowCloseStyle);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(px(6, m_scale), 0, px(6, m_scale), 0);
    bottomRow->setSpacing(0);
    bottomRow->addWidget(m_schoolButton);
    bottomRow->addStretch();
    bottomRow->addSpacing(px(24, m_scale));
    bottomRow->addWidget(m_restoreButton);
    bottomRow->addWidget(m_fullScreenButton);
    bottomRow->addSpacing(px(24, m_scale));
    bottomRow->addWidget(m_closeButton);

    m_popup = new KcSourcePopup(KcSourcePopup::Kind::Window, m_scale, this);
    connect(m_popup->button(QString::fromLatin1(kSourceTeacher)), &facet::KcToolButton::signalButtonClicked, this,
            &KcInteractiveWidget::slotSpeakerVideoBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceStudent)), &facet::KcToolButton::signalButtonClicked, this,
            &KcInteractiveWidget::slotStudentVideoBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceBooth)), &facet::KcToolButton::signalButtonClicked, this,
            &KcInteractiveWidget::slotBoothVideoBtnClicked);
    connect(m_popup->button(QString::fromLatin1(kSourceRecorded)), &facet::KcToolButton::signalButtonClicked, this,
            &KcInteractiveWidget::slotRecordBroadcastBtnClicked);
    // The pop-up has its own row, pushed to the right, so it opens under the source button.
    auto* popupRow = new QHBoxLayout;
    popupRow->setContentsMargins(0, 0, px(6, m_scale), 0);
    popupRow->setSpacing(0);
    popupRow->addStretch();
    popupRow->addWidget(m_popup);

    m_layout = new QVBoxLayout(this);
    // Writes to m_layout, so it can only be called once the layout exists.
    setLayoutMargins(kWindowMargin);
    m_layout->setSpacing(0);
    m_layout->addLayout(topRow);
    m_layout->addSpacing(px(2, m_scale));
    m_layout->addLayout(popupRow);
    m_layout->addStretch();
    m_layout->addLayout(bottomRow);

    for (QPushButton* button : {m_fullScreenButton, m_closeButton, m_restoreButton, m_moreButton, m_schoolButton, m_audioButton})
        connect(button, &QPushButton::clicked, this, &KcInteractiveWidget::slotClickButton);
}

// Moves the window from the current user to another one. Null detaches the old user and the video
// but leaves the buttons and the school text as they were.
void KcInteractiveWidget::setIKcUser(IKcUser* user)
{
    if (user) {
        // Role 0 gets neither the microphone nor the source button.
        const bool listener = user->getRole() != 0;
        m_audioButton->setVisible(listener);
        m_moreButton->setVisible(listener);
    }
    m_videoWidget->setIKcUser(user);
    // m_user still holds the previous user here; it is replaced at the end so that these
    // disconnects reach the right object. Only the three signals connected below are cut, so other
    // connections between the two objects survive.
    if (m_user && m_user->getObject()) {
        QObject* old = m_user->getObject();
        disconnect(old, SIGNAL(signalOnAudioMuted(bool)), this, SLOT(slotOnAudioMuted(bool)));
        disconnect(old, SIGNAL(signalNetworkQuality(NetworkQuality)), this, SLOT(slotUserNetworkQuality(NetworkQuality)));
        disconnect(old, SIGNAL(signalSwitchVideo(QString)), this, SLOT(slotOnSwitchVideo(QString)));
    }
    if (user) {
        if (QObject* object = user->getObject()) {
            connect(object, SIGNAL(signalOnAudioMuted(bool)), this, SLOT(slotOnAudioMuted(bool)));
            connect(object, SIGNAL(signalNetworkQuality(NetworkQuality)), this, SLOT(slotUserNetworkQuality(NetworkQuality)));
            connect(object, SIGNAL(signalSwitchVideo(QString)), this, SLOT(slotOnSwitchVideo(QString)));
        }
        // Read once from the user's info; a later change there shows only after the next
        // setIKcUser.
        m_schoolButton->setText(KcSchoolText::shown(user->getUserInfo(), kWindowSchoolElide));
    }
    m_user = user;
}

void KcInteractiveWidget::setLayoutMargins(int design)
{
    const int margin = px(design, m_scale);
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

// Swaps geometry, margins and buttons while the window is hidden, so the steps in between are not
// seen. Calls must alternate, starting with true: a second true would store the full-screen
// geometry as the normal one, and false before any true would apply an empty geometry.
void KcInteractiveWidget::setFullScreen(bool full)
{
    if (full) {
        const QRect target = KcScreenLayout::instance()->geometry(0);
        // Must be read before setGeometry below, as this is what leaving full screen goes back to.
        m_normalGeometry = geometry();
        hide();
        setLayoutMargins(kFullScreenMargin);
        m_fullScreenButton->hide();
        m_restoreButton->show();
        const int shrink = px(1, m_scale);
        setGeometry(target.x(), target.y(), target.width() - shrink, target.height() - shrink);
        show();
        m_videoWidget->setVideoStreamType(false, false);
        // mouseMoveEvent checks this, so a full-screen window cannot be dragged off its screen.
        m_movable = false;
        return;
    }
    hide();
    setLayoutMargins(kWindowMargin);
    m_restoreButton->hide();
    m_fullScreenButton->show();
    setGeometry(m_normalGeometry);
    show();
    m_videoWidget->setVideoStreamType(true, true);
    m_movable = true;
}

void KcInteractiveWidget::setCurrentSource(QString sourceId)
{
    m_popup->setCurrentSource(sourceId);
}

// Reads the current source and the available sources from the user, so the pop-up shows the user's
// state and not the last button pressed. Without a user it stays unchanged.
void KcInteractiveWidget::refreshSourceButtons()
{
    if (!m_user)
        return;
    m_popup->setCurrentSource(m_user->getCurrentVideoSource());
    m_popup->enableSources(m_user->getVideoSourceList());
}

void KcInteractiveWidget::slotInternetStatusChanged(bool bNetWorkError)
{
    m_videoWidget->slotInternetStatusChanged(bNetWorkError);
}

void KcInteractiveWidget::slotOnAudioMuted(bool mute)
{
    m_audioButton->setStyleSheet(scaled(mute ? kWindowAudioClosedStyle : kWindowAudioOpenedStyle));
}

void KcInteractiveWidget::slotOnSwitchVideo(QString sScenario)
{
    setCurrentSource(sScenario);
}

void KcInteractiveWidget::slotUserNetworkQuality(NetworkQuality)
{
}

void KcInteractiveWidget::slotClickButton()
{
    // sender() is set only while a signal is being delivered, so calling this slot directly gives
    // an empty id.
    const QString id = sender() ? sender()->property(kIdProperty).toString() : QString();
    if (id == QLatin1String(kAudioButtonId)) {
        // The button's picture is not changed here; slotOnAudioMuted does that when the user
        // reports the new state.
        if (m_user)
            m_user->muteAudio(!m_user->isAudioMuted());
    } else if (id == QLatin1String(kCloseId)) {
        // Only asks for the end of the interaction; the window stays open until its owner acts.
        emit onCloseBtnClick(m_user);
    } else if (id == QLatin1String(kFullScreenId)) {
        setFullScreen(true);
    } else if (id == QLatin1String(kExitFullScreenId)) {
        setFullScreen(false);
    } else if (id == QLatin1String(kMoreButtonId)) {
        // Done before the pop-up can appear, so it opens with up-to-date sources. A second click
        // closes it again.
        refreshSourceButtons();
        if (!m_popup->isHidden()) {
            closeSourcePopup();
        } else {
            m_moreButton->setStyleSheet(scaled(kWindowMoreOpenStyle));
            m_popup->show();
        }
    }
}

// Resets the button's look together with hiding the pop-up, so the two always agree. It may be
// called when the pop-up is already hidden.
void KcInteractiveWidget::closeSourcePopup()
{
    m_moreButton->setStyleSheet(scaled(kWindowMoreStyle));
    m_popup->hide();
}

// Common path of the four source buttons. While the application's visualizer property is true, the
// user is not switched here, but the signal is sent in both cases so that its receiver can act. An
// unset property counts as false. The pop-up is refreshed last and shows whatever source the user
// then reports.
void KcInteractiveWidget::chooseSource(const char* sourceId, bool keepPrevious)
{
    const bool visualizerRunning = QCoreApplication::instance()->property(kVisualizerRunning).toBool();
    if (!visualizerRunning && m_user)
        m_user->switchVideoSource(QString::fromLatin1(sourceId), keepPrevious);
    emit signalSwitchVideoSource(QString::fromLatin1(sourceId), m_user);
    refreshSourceButtons();
}

void KcInteractiveWidget::slotSpeakerVideoBtnClicked()
{
    chooseSource(kSourceTeacher, false);
}

void KcInteractiveWidget::slotStudentVideoBtnClicked()
{
    chooseSource(kSourceStudent, false);
}

void KcInteractiveWidget::slotBoothVideoBtnClicked()
{
    // The one source that is requested with keepPrevious set.
    chooseSource(kSourceBooth, true);
}

void KcInteractiveWidget::slotRecordBroadcastBtnClicked()
{
    chooseSource(kSourceRecorded, false);
}

void KcInteractiveWidget::closeEvent(QCloseEvent* event)
{
    // Sends the same signal as the close button. If a receiver answers the button by calling
    // close(), it is called a second time from here and must accept that.
    emit onCloseBtnClick(m_user);
    event->accept();
}

void KcInteractiveWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Distance from the window's corner to the pointer. With the window at (400, 250) and a press
    // at (500, 300) it is (100, 50); moving the pointer to (520, 310) then puts the window at
    // (420, 260).
    m_dragOffset = event->globalPos() - pos();
    event->accept();
}

void KcInteractiveWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count only after a left press on the window itself and while a button is still held.
    if (!m_dragging || event->buttons() == Qt::NoButton)
        return;
    if (m_movable)
        move(event->globalPos() - m_dragOffset);
    event->accept();
}

void KcInteractiveWidget::mouseReleaseEvent(QMouseEvent*)
{
    // Releasing any button ends the drag, and a click on the window's free area also closes the
    // source pop-up.
    m_dragging = false;
    closeSourcePopup();
}

void KcInteractiveWidget::resizeEvent(QResizeEvent* event)
{
    // The window is sized before initWidget, so the first resize can arrive while there is no
    // video yet.
    if (m_videoWidget)
        m_videoWidget->resize(event->size());
    QWidget::resizeEvent(event);
}
