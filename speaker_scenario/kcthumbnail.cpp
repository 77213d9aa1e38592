/*
 * Builds the speaker's control panel and switches its buttons and pages as the class and the
 * network change. The constructor prepares only the frameless window; initWidget creates the
 * children and wires them, so it has to run before the methods that touch the header, list or
 * buttons. Button clicks and tile signals are mostly passed straight on as the panel's own
 * signals, while state comes back in through setters such as setClassState and setNetStatus. The
 * uids of joined listeners are kept here, to feed the count in the header.
 */
#include "kcthumbnail.h"

#include "ikcclassroommanager.h"
#include "ikcuser.h"
#include "kcspeakcourseinfowidget.h"
#include "kcspeakerlistbutton.h"
#include "kcthumbnailconstants.h"
#include "kcthumbnaillist.h"
#include "kcthumbnaillistitem.h"
#include "kcwidgetscale.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KcThumbnailConstants;
using KcWidgetScale::px;

namespace {

// Makes a thin line for the layouts: the label has no text, and what shows is the single border
// its style draws.
QLabel* lineLabel(int width, int height, const char* style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(width, height);
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

} // namespace

KcThumbnail::KcThumbnail(QWidget* parent)
    : QWidget(parent)
{
    // The factor is read once. Everything built later uses this copy, so a change of the
    // application's scale does not resize an existing panel.
    m_scale = KcWidgetScale::appScaleFactor();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("KcThumbnail"));
    setFixedSize(px(kPanelWidth, m_scale), px(kPanelHeight, m_scale));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);

    // In a mask, color0 pixels are cut away and color1 pixels stay, so filling with color0 and
    // drawing a color1 rounded rectangle clips the window's corners. The radius is used without
    // the scale factor.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(rect(), kPanelMaskRadius, kPanelMaskRadius);
    painter.end();
    setMask(mask);
}

// Returns the button it was given, so that creating and styling fit in one expression, and a
// KcSpeakerListButton can be styled like the plain ones. The style needs a %1, which receives the
// font size of 14 design pixels.
QPushButton* KcThumbnail::classButton(QPushButton* button, const char* objectName, const QString& text,
                                      const char* icon, const char* style)
{
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(text);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(px(24, m_scale), px(24, m_scale)));
    button->setFixedHeight(px(40, m_scale));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QString::fromLatin1(style).arg(KcWidgetScale::styleNumber(14 * m_scale)));
    return button;
}

void KcThumbnail::initWidget()
{
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("backwidget"));
    // The picture path goes in by plain text replacement of %0, not through arg().
    m_backWidget->setStyleSheet(QString::fromLatin1(kPanelBackStyle).replace(QLatin1String("%0"), QLatin1String(kPanelBack)));

    m_header = new KcSpeakCourseInfoWidget(m_backWidget);
    m_header->setFixedSize(px(kPanelPageWidth, m_scale), px(60, m_scale));
    connect(m_header, &KcSpeakCourseInfoWidget::signalWindowFixed, this, &KcThumbnail::signalWindowFixed);
    m_header->setListenerCount(QStringLiteral("0/0"));

    m_listPage = new QWidget(m_backWidget);
    m_listPage->setFixedSize(px(kPanelPageWidth, m_scale), px(kPanelPageHeight, m_scale));
    // Made without a parent; it becomes a child of m_listPage once its row is added to that page's
    // layout.
    m_list = new KcThumbnailList;
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFixedSize(px(310 + 18, m_scale), px(744, m_scale));
    // Both managers are handed over before initItems, so they must be set on the panel before
    // initWidget. The panel's setters only store the pointer, and a manager set later does not
    // reach the list.
    m_list->setIKcActionManager(m_actionManager);
    m_list->setIKcClassRoomManager(m_classRoomManager);
    m_list->initItems();
    connect(m_list, &KcThumbnailList::signalSpeakerSwitchUser, this, &KcThumbnail::signalSpeakerSwitchUser);
    auto* listRow = new QHBoxLayout;
    // The left margin and the list fill the page's width exactly: 14 + 310 + 18 = 342 design
    // pixels. In height, 14 + 744 + 2 gives the page's 760.
    listRow->setContentsMargins(px(14, m_scale), 0, 0, 0);
    listRow->setSpacing(0);
    listRow->addWidget(m_list);
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, px(14, m_scale), 0, px(2, m_scale));
    listLayout->setSpacing(0);
    listLayout->addLayout(listRow);

    m_errorPage = new QWidget(m_backWidget);
    m_errorPage->setFixedSize(px(kPanelPageWidth, m_scale), px(kPanelPageHeight, m_scale));
    m_errorIcon = new QLabel(m_errorPage);
    m_errorIcon->setFixedSize(px(105, m_scale), px(79, m_scale));
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setFixedSize(px(156, m_scale), px(20, m_scale));
    m_errorText->setAlignment(Qt::AlignHCenter);
    auto* iconRow = new QHBoxLayout;
    iconRow->setSpacing(0);
    iconRow->setAlignment(Qt::AlignHCenter);
    iconRow->addWidget(m_errorIcon);
    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(0);
    textRow->setAlignment(Qt::AlignHCenter);
    textRow->addWidget(m_errorText);
    auto* errorLayout = new QVBoxLayout(m_errorPage);
    errorLayout->setContentsMargins(0, px(253, m_scale), 0, 0);
    errorLayout->addLayout(iconRow);
    errorLayout->addSpacing(px(28, m_scale));
    errorLayout->addLayout(textRow);
    errorLayout->addSpacing(px(272, m_scale));

    // Both pages sit in one row and each has the full page width, so just one may be visible at a
    // time. Showing both would ask for 684 design pixels where 342 are there.
    auto* pagesRow = new QHBoxLayout;
    pagesRow->setContentsMargins(0, 0, 0, 0);
    pagesRow->setSpacing(0);
    pagesRow->addWidget(m_listPage);
    pagesRow->addWidget(m_errorPage);
    m_errorPage->hide();

    m_classStartButton = classButton(new QPushButton(m_backWidget), "KcSPeakerClassStartBtn",
                                     tr("ID_THUMBNAIL_CLASSSTART"), kClassFinishIcon, kPanelButtonLeft);
    m_classOverButton = classButton(new QPushButton(m_backWidget), "KcSPeakerClassOverBtn",
                                    tr("ID_THUMBNAIL_CLASSOVER"), kClassFinishIcon, kPanelButtonLeft);
    m_exitButton = classButton(new QPushButton(m_backWidget), "KcSPeakerExitBtn", QObject::tr("ID_THUMBNAIL_EXIT"),
                               kExitIcon, kPanelButtonLeft);
    m_listButton = new KcSpeakerListButton(m_scale, m_backWidget);
    classButton(m_listButton, "KcSpeakerListBtn", tr("ID_THUMBNAIL_LIST"), kUserListIcon, kPanelButtonPlain);
    m_adjustButton = classButton(new QPushButton(m_backWidget), "KcSpeakerSetBtn", tr("ID_ADJUSTMENT"), kSettingIcon,
                                 kPanelButtonRight);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(m_classStartButton);
    buttonRow->addWidget(m_classOverButton);
    buttonRow->addWidget(m_exitButton);
    buttonRow->addWidget(lineLabel(px(2, m_scale), px(26, m_scale), kPanelSeparatorStyle, m_backWidget));
    buttonRow->addWidget(m_listButton);
    buttonRow->addWidget(lineLabel(px(2, m_scale), px(26, m_scale), kPanelSeparatorStyle, m_backWidget));
    buttonRow->addWidget(m_adjustButton);
    m_exitButton->hide();

    auto* backLayout = new QVBoxLayout(m_backWidget);
    const int margin = px(20, m_scale);
    backLayout->setContentsMargins(margin, margin, margin, margin);
    backLayout->setSpacing(0);
    backLayout->addWidget(m_header);
    backLayout->addLayout(pagesRow);
    backLayout->addWidget(lineLabel(px(kPanelPageWidth, m_scale), px(2, m_scale), kPanelLineStyle, m_backWidget));
    backLayout->addLayout(buttonRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_backWidget);

    connect(m_adjustButton, &QPushButton::clicked, this, &KcThumbnail::signalUserAdjust);
    // Slots run in the order they were connected, so the owner hears of the exit before the joined
    // listeners are cleared. The class-over button below follows the same order.
    connect(m_exitButton, &QPushButton::clicked, this, &KcThumbnail::signalUserExit);
    connect(m_exitButton, &QPushButton::clicked, this, &KcThumbnail::slotExitButtonClicked);
    connect(m_classStartButton, &QPushButton::clicked, this, &KcThumbnail::slotClassstartClicked);
    connect(m_classOverButton, &QPushButton::clicked, this, &KcThumbnail::signalClassoverClicked);
    connect(m_classOverButton, &QPushButton::clicked, this, &KcThumbnail::slotExitButtonClicked);
    connect(m_listButton, &QPushButton::clicked, this, &KcThumbnail::signalListBtnClicked);
    connect(m_list, &KcThumbnailList::signalStartInteractive, this, &KcThumbnail::signalStartInteractive);
    connect(m_list, &KcThumbnailList::signalOpenNetCanvas, this, &KcThumbnail::signalOpenNetCanvas);
    connect(m_list, &KcThumbnailList::signalOnVisualizer, this, &KcThumbnail::signalOnVisualizer);
    connect(m_list, &KcThumbnailList::signalSwitchVideoSource, this, &KcThumbnail::signalSwitchVideoSource);
    connect(m_list, &KcThumbnailList::signalUserViewChanged, this, &KcThumbnail::signalUserViewChanged);
}

void KcThumbnail::setClassData(QJsonObject courseRecord)
{
    // There may be no manager or no local user yet; the course record is then still passed on,
    // without the connection. The signal is connected by its text because the user is reached
    // through an interface and its getObject(). UniqueConnection keeps a second call from making
    // the header react twice.
    IKcUser* local = m_classRoomManager ? m_classRoomManager->getLocalUser() : nullptr;
    if (local && local->getObject())
        connect(local->getObject(), SIGNAL(signalSwitchVideo(QString)), m_header, SLOT(slotSwitchVideo(QString)),
                Qt::UniqueConnection);
    m_header->setClassData(courseRecord);
}

void KcThumbnail::setClassState(int state)
{
    // In state 0 the start button is visible but greyed and disabled, with exit beside it. State 1
    // leaves just exit, and any other value just class over.
    if (state == 0) {
        m_classStartButton->show();
        m_classStartButton->setStyleSheet(QString::fromLatin1(kPanelStartDisabledStyle));
        m_classStartButton->setEnabled(false);
        m_classOverButton->hide();
        m_exitButton->show();
    } else if (state == 1) {
        m_classStartButton->hide();
        m_classOverButton->hide();
        m_exitButton->show();
    } else {
        m_classStartButton->hide();
        m_classOverButton->show();
        m_exitButton->hide();
    }
}

void KcThumbnail::setNetStatus(bool normal)
{
    // Kept for onClassOver, which has to know whether the error page currently stands in the
    // list's place.
    m_networkNormal = normal;
    if (normal) {
        m_errorPage->hide();
        m_exitButton->hide();
        m_classOverButton->show();
        m_listPage->show();
        m_header->setNetStatus(true);
        return;
    }
    m_listPage->hide();
    m_classOverButton->hide();
    m_exitButton->show();
    showErrorPage();
    m_header->setNetStatus(false);
}

void KcThumbnail::showErrorPage()
{
    // These sizes replace the smaller ones set in initWidget: the icon grows from 105 x 79 to 220
    // x 200 design pixels and the text from 156 to 182 wide. The picture is stretched to fit,
    // without keeping its proportions.
    const QSize iconSize(px(220, m_scale), px(200, m_scale));
    m_errorIcon->setFixedSize(iconSize);
    m_errorIcon->setPixmap(
        QPixmap(QString::fromLatin1(kPanelNetworkError)).scaled(iconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_errorText->setFixedSize(px(182, m_scale), px(20, m_scale));
    m_errorText->setText(QObject::tr("ID_THUMBNAIL_NETWORKERROR"));
    // The font size is cut to a whole number: a scale of 1.25 gives 17.5 and so 17px.
    m_errorText->setStyleSheet(QString::fromLatin1(kPanelErrorTextStyle).arg(int(14 * m_scale)));
    m_errorPage->show();
}

void KcThumbnail::onClassOver()
{
    m_joinedListeners.clear();
    m_list->resetItems();
    m_header->onClassOver();
    m_listButton->setNumber(0);
    // The list returns even while the network is down. m_networkNormal stays false until
    // setNetStatus reports otherwise.
    if (!m_networkNormal) {
        m_errorPage->hide();
        m_listPage->show();
    }
}

void KcThumbnail::setHandupNumbers(int count)
{
    m_listButton->setNumber(count);
}

void KcThumbnail::updateListenerCount(QString eventId, IKcUser* user)
{
    if (!user)
        return;
    // One user is taken off the total, so five known users with three joined listeners show as
    // "3/4".
    const int total = m_classRoomManager ? m_classRoomManager->getUsers().size() - 1 : 0;
    // Users of role 0 are not counted as joined, but their events still refresh the text in the
    // header.
    if (user->getRole() != 0) {
        const QString uid = QString::number(user->getUid());
        if (eventId == QLatin1String(kUserJoin)) {
            // A join counts only for an active user, and the contains check stops a repeated join
            // from counting twice. Removing a uid that is not in the list changes nothing.
            if (user->getStatus() == UserStatusActive && !m_joinedListeners.contains(uid))
                m_joinedListeners.append(uid);
        } else if (eventId == QLatin1String(kUserLeave) || eventId == QLatin1String(kUserOffline)) {
            m_joinedListeners.removeOne(uid);
        }
    }
    m_header->setListenerCount(QStringLiteral("%1/%2").arg(m_joinedListeners.size()).arg(total));
}

void KcThumbnail::changeUser(IKcUser* oldUser, IKcUser* newUser)
{
    m_list->changeUser(oldUser, newUser);
}

QList<int> KcThumbnail::getThumbnailUids() const
{
    return m_list->getThumbnailUids();
}

void KcThumbnail::setAllHandupVisible(bool visible)
{
    m_list->setAllHandupVisible(visible);
}

void KcThumbnail::hideSourcePopup()
{
    m_list->hideSourcePopup();
}

void KcThumbnail::resetCanvasButton()
{
    // The first tile may be absent, empty or hold a user of another role; the canvas button is
    // reset only when a user of role 0 is on it.
    KcThumbnailListItem* speaker = m_list->tile(0);
    if (speaker && speaker->getIKcUser() && speaker->getIKcUser()->getRole() == 0)
        speaker->resetCanvasButton();
}

void KcThumbnail::slotOnUserJoined(IKcUser* user)
{
    m_list->addUser(user);
}

void KcThumbnail::slotClassstartClicked()
{
    // The buttons change at once, without waiting for setClassState, and before the owner hears of
    // the start.
    m_classStartButton->hide();
    m_exitButton->hide();
    m_classOverButton->show();
    emit signalStartClass();
}

void KcThumbnail::slotExitButtonClicked()
{
    // Only the list is emptied; the header keeps its old count until the next updateListenerCount
    // or onClassOver.
    m_joinedListeners.clear();
}

bool KcThumbnail::event(QEvent* event)
{
    // This event comes on gaining as well as losing activation, so the active window is checked.
    // When another window, or none of this application's, is active, the pop-up closes and the
    // owner is told; the panel does not hide itself. The event still goes on to QWidget.
    if (event->type() == QEvent::ActivationChange && QApplication::activeWindow() != this) {
        hideSourcePopup();
        emit signalThumbnailHide();
    }
    return QWidget::event(event);
}
