/*
 * Builds one row of fixed columns, fills it from a user's data and then keeps its audio and
 * raised-hand icons current through that user's signals. The constructor creates all the child
 * widgets, so setUser can fill them straight away and decide from mode, network state and presence
 * which look and buttons to show. A presence change is not drawn here: the row passes it on, and
 * the list swaps the row for a freshly filled one. Audio changes from a click and from the user's
 * signal both end in setAudioOn, which emits nothing; signalMuteAudio comes only from a click.
 */
#include "kcuseritemwidget.h"

#include "ikcuser.h"
#include "kcuserlistconstants.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using namespace KcUserListConst;

namespace {
// Measures with the application font, so the cut falls in the right place only for labels that are
// drawn in that font.
QString elided(const QString& text, int width)
{
    return QFontMetrics(QApplication::font()).elidedText(text, Qt::ElideRight, width);
}

QString orNoName(const QString& text)
{
    return text.isEmpty() ? QString::fromLatin1(kNoName) : text;
}
} // namespace

KcUserItemWidget::KcUserItemWidget(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    setFixedSize(px(560), px(60));
    auto* rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("BackWidget"));
    // Makes this plain widget paint the background that setBackColor gives it through a style
    // sheet.
    m_backWidget->setAttribute(Qt::WA_StyledBackground);
    rowLayout->addWidget(m_backWidget);

    auto* layout = new QHBoxLayout(m_backWidget);
    layout->setContentsMargins(px(8), 0, px(12), 0);
    layout->setSpacing(px(12));

    m_letterBtn = new QPushButton(m_backWidget);
    m_letterBtn->setObjectName(QStringLiteral("LetterBtn"));
    m_letterBtn->setFixedSize(px(32), px(32));
    m_schoolLabel = new QLabel(m_backWidget);
    m_classroomLabel = new QLabel(m_backWidget);
    m_userNameLabel = new QLabel(m_backWidget);
    m_accountLabel = new QLabel(m_backWidget);
    m_accountLabel->hide();

    m_handupMark = new QPushButton(QIcon(QString::fromLatin1(kHandup)), QString(), m_backWidget);
    m_handupMark->setObjectName(QStringLiteral("HandupBtn"));
    m_handupMark->setFixedSize(px(28), px(20));
    m_handupMark->setIconSize(QSize(px(28), px(20)));
    m_handupMark->setStyleSheet(QStringLiteral("border:0px solid red"));

    m_audioBtn = new QPushButton(m_backWidget);
    m_audioBtn->setObjectName(QStringLiteral("HandupBtn"));
    m_audioBtn->setFixedSize(px(28), px(28));
    m_audioBtn->setCursor(Qt::PointingHandCursor);
    m_audioBtn->setIconSize(QSize(px(26), px(26)));
    m_audioBtn->setStyleSheet(QStringLiteral("border:0px solid red"));
    connect(m_audioBtn, &QPushButton::clicked, this, &KcUserItemWidget::slotAudioBtnClicked);

    m_interactiveBtn = new QPushButton(tr("ID_LIST_INTERACTIVE"), m_backWidget);
    m_interactiveBtn->setObjectName(QStringLiteral("IneractiveBtn"));
    m_interactiveBtn->setFixedSize(px(28), px(40));
    m_interactiveBtn->setCursor(Qt::PointingHandCursor);
    m_interactiveBtn->setStyleSheet(QStringLiteral("border:0px solid red; color:#2798FC"));
    connect(m_interactiveBtn, &QPushButton::clicked, this, [this] { slotUserInteractive(); });

    // Stand in for the buttons when they are hidden, keeping the columns under the list's header.
    m_placeholderA = new QLabel(m_backWidget);
    m_placeholderA->setFixedSize(px(28), px(28));
    m_placeholderA->hide();
    m_placeholderB = new QLabel(m_backWidget);
    m_placeholderB->setFixedSize(px(28), px(40));
    m_placeholderB->hide();

    // The order here is the column order from left to right and has to match buildHeaderRow in the
    // list. The casts give the braced list a single element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(m_letterBtn), static_cast<QWidget*>(m_schoolLabel),
                       static_cast<QWidget*>(m_classroomLabel), static_cast<QWidget*>(m_userNameLabel),
                       static_cast<QWidget*>(m_accountLabel), static_cast<QWidget*>(m_handupMark),
                       static_cast<QWidget*>(m_audioBtn), static_cast<QWidget*>(m_interactiveBtn),
                       static_cast<QWidget*>(m_placeholderA), static_cast<QWidget*>(m_placeholderB)})
        layout->addWidget(w);
    layout->addStretch();
}

// Meant for one call per row: a second call would connect the user's signals again and run the
// slots twice for each change. A mode that is neither listing nor changing leaves the raised-hand
// icon and the buttons as they were.
void KcUserItemWidget::setUser(int mode, QString label, IKcUser* user, bool networkNormal)
{
    if (!user)
        return;
    m_mode = mode;
    m_networkNormal = networkNormal;
    m_user = user;
    // The list may pass a label with a sort index behind the letter, such as "H10"; only "H" is
    // shown.
    m_letterBtn->setText(label.left(1));

    const QJsonObject info = user->getUserInfo();
    m_schoolLabel->setFixedSize(px(158), px(22));
    m_classroomLabel->setFixedSize(px(158), px(22));
    m_userNameLabel->setFixedSize(px(88), px(22));
    m_accountLabel->setFixedSize(px(102), px(22));
    m_userNameLabel->show();
    m_accountLabel->hide();

    // The text is cut at 140 while the label is 158 wide, so at scale 1 a shortened name still has
    // 18 pixels to spare.
    m_schoolLabel->setText(elided(info.value(QStringLiteral("defaultSchoolName")).toString(), px(140)));
    m_classroomLabel->setText(elided(orNoName(info.value(QStringLiteral("defaultClassRoomName")).toString()), px(140)));
    m_userNameLabel->setText(elided(orNoName(info.value(QStringLiteral("realname")).toString()), px(84)));
    m_accountLabel->setText(info.value(QStringLiteral("mobile")).toString());

    // Without a network the row stops here: presence and audio are not read and nothing is
    // connected. m_user is already set, so user() still answers, while mouseReleaseEvent refuses
    // to pick the user.
    if (!networkNormal) {
        setActiveLook(false);
        m_handupMark->setIcon(QIcon());
        showButtons(false);
        return;
    }

    m_audioOn = !user->isAudioMuted();
    if (isListMode(mode))
        m_handupMark->setIcon(user->isHandup() ? QIcon(QString::fromLatin1(kHandup)) : QIcon());
    else if (isChangeMode(mode))
        m_handupMark->setIcon(QIcon());
    setAudioOn(m_audioOn);

    const bool active = user->getStatus() == UserStatusActive;
    // Records presence as it was when the row was filled. The list's takeRow reads it back to
    // learn whether the row being removed had counted as active.
    setProperty(kActiveProperty, active);
    setActiveLook(active);
    if (isListMode(mode))
        showButtons(active);
    else if (isChangeMode(mode))
        showButtons(false);

    // The connections use signatures as text because the user hands out its signals through a
    // plain QObject. A signature that does not match is reported only at run time, not by the
    // compiler.
    QObject* source = user->getObject();
    connect(source, SIGNAL(signalOnAudioMuted(bool)), this, SLOT(slotOnAudioMuted(bool)));
    connect(source, SIGNAL(signalOnUserHandup(bool)), this, SLOT(slotUserHandup(bool)));
    connect(source, SIGNAL(signalUserStatus(UserStatus)), this, SLOT(slotUserStatus(UserStatus)));
}

// The selector names BackWidget, so the colour does not spread to the labels and buttons inside
// it.
void KcUserItemWidget::setBackColor(QString colour)
{
    m_backWidget->setStyleSheet(QStringLiteral("QWidget#BackWidget{background-color: %0}").arg(colour));
}

// Changes only the flag and the icon. Mute-all and the user's own signal can therefore call it
// without muting anyone again or moving the list's count.
void KcUserItemWidget::setAudioOn(bool on)
{
    m_audioOn = on;
    m_audioBtn->setIcon(QIcon(QString::fromLatin1(on ? kAudioOpened : kAudioClosed)));
}

// Flips the state first and derives the rest from it. With audio on, a click sets m_audioOn to
// false, calls muteAudio(true) and emits false, which the list counts as one less.
void KcUserItemWidget::slotAudioBtnClicked(bool)
{
    setAudioOn(!m_audioOn);
    if (m_user)
        m_user->muteAudio(!m_audioOn);
    emit signalMuteAudio(m_audioOn);
}

// Ignored while changing users, where setUser leaves the mark empty.
void KcUserItemWidget::slotUserHandup(bool bHnadUp)
{
    if (isListMode(m_mode))
        m_handupMark->setIcon(bHnadUp ? QIcon(QString::fromLatin1(kHandup)) : QIcon());
}

void KcUserItemWidget::slotUserInteractive()
{
    emit signalUserInteractive(m_user);
}

// Drops the new status: the receiver asks the user for it. The row keeps its old look and its
// recorded presence until it is replaced.
void KcUserItemWidget::slotUserStatus(UserStatus)
{
    emit signalUserStatus(m_user);
}

void KcUserItemWidget::slotOnAudioMuted(bool bMute)
{
    setAudioOn(!bMute);
}

void KcUserItemWidget::mousePressEvent(QMouseEvent* event)
{
    // Kept for mouseReleaseEvent, which compares it with the release point; the list receives the
    // same point as the start of a possible drag.
    m_pressPoint = event->pos();
    emit signalMousePress(m_pressPoint);
    QWidget::mousePressEvent(event);
}

void KcUserItemWidget::mouseMoveEvent(QMouseEvent* event)
{
    emit signalMouseMove(event->pos());
    QWidget::mouseMoveEvent(event);
}

void KcUserItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a click that did not move picks the user: a moved press was a drag-scroll.
    if (isChangeMode(m_mode) && m_networkNormal && event->pos() == m_pressPoint)
        emit signalUserChanged(m_user);
    QWidget::mouseReleaseEvent(event);
}

// Each call sets five style sheets, and setting one makes Qt resolve the child's style again, so
// it is called once per fill.
void KcUserItemWidget::setActiveLook(bool active)
{
    const QString labelStyle = active ? QStringLiteral("color:#333333;") : QStringLiteral("color:#CCCCCC;");
    for (QLabel* label : {m_schoolLabel, m_classroomLabel, m_userNameLabel, m_accountLabel})
        label->setStyleSheet(labelStyle);
    m_letterBtn->setStyleSheet(
        QStringLiteral("QPushButton#LetterBtn{border:0px;color:%0; font-size:%1; image:url(%2); }")
            .arg(active ? QStringLiteral("#1F79C9") : QStringLiteral("#CCCCCC"))
            .arg(16 * m_scale)
            .arg(QString::fromLatin1(active ? kLetterBack : kLetterBackInactive)));
}

// Each button and its placeholder have opposite visibility and the same width, 28, so the columns
// do not shift when the buttons go.
void KcUserItemWidget::showButtons(bool buttons)
{
    m_interactiveBtn->setVisible(buttons);
    m_audioBtn->setVisible(buttons);
    m_placeholderA->setVisible(!buttons);
    m_placeholderB->setVisible(!buttons);
}
