/*
 * Collects a problem description and an optional contact, checks them and passes them to an
 * action, whose answer decides whether the page stays or goes. The two setters connect the network
 * and result signals, and initWidget builds the controls. Typing runs slotTextEdit, which keeps
 * the text within the limit and the counter current. A submit click validates, then triggers the
 * action; slotFeedbackResult keeps the text after a failure, or clears and hides the page and
 * closes it by timer after a success.
 */
#include "kcmenufeedbackwgt.h"

#include "kccentredrow.h"
#include "kcmenupageconstants.h"
#include "kcmenutitlebar.h"
#include "kcwarningwidget.h"
#include "kcwidgetscale.h"

#include <ikcaction.h>
#include <ikcactionmanager.h>
#include <ikcnetworkmanager.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace KcMenuPageConstants;
using KcWidgetScale::px;

namespace {

// anchoredPattern ties the expression to both ends of the text, so a valid part inside a longer
// text does not count: five digits followed by a letter fail a digits-only pattern.
bool matchesWhole(const QString& pattern, const QString& text)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

} // namespace

// As the base receives nullptr, the given parent does not own the page; closing it is what frees
// it.
KcMenuFeedBackWgt::KcMenuFeedBackWgt(QWidget* parent, double scale)
    : KcCustomDialogShadowEffect(nullptr, true)
    , m_pageScale(scale)
{
    Q_UNUSED(parent)
    setWindowFlags(windowFlags() | Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(kFeedbackWidth, scale), px(kFeedbackHeight, scale));
}

void KcMenuFeedBackWgt::setIKcNetWorkManager(IKcNetWorkManager* manager)
{
    m_networkManager = manager;
    if (!manager)
        return;
    if (IKcNetWorkStateMonitor* monitor = manager->getNetWorkStateMonitor())
        connect(monitor->getObject(), SIGNAL(sglNetWorkState(bool)), this, SLOT(slotInternetStatusChanged(bool)));
}

// The action has to be registered before this call, because the result signal is connected here
// and only here. Submitting looks the action up again by the same id.
void KcMenuFeedBackWgt::setIKcActionManager(IKcActionManager* manager)
{
    m_actionManager = manager;
    if (!manager)
        return;
    IKcAction* action = manager->getAction(QString::fromLatin1(kSubmitActionId));
    if (action && action->getObject())
        connect(action->getObject(), SIGNAL(signalFeedbackResult(bool)), this, SLOT(slotFeedbackResult(bool)));
}

// Call it once, before the page is shown or submitted: the submit and counter methods use these
// controls without null checks.
void KcMenuFeedBackWgt::initWidget()
{
    const double s = m_pageScale;
    // decimal scales a size and formats it through styleNumber, while whole goes through px and so
    // gives an integer.
    const auto decimal = [s](int design) { return KcWidgetScale::styleNumber(design * s); };
    const auto whole = [s](int design) { return QString::number(px(design, s)); };

    m_centerWidget = new QWidget(this);
    auto* titleBar = new KcMenuTitleBar(QObject::tr("ID_FEEDBACK"), kFeedbackContentWidth, s, m_centerWidget);
    connect(titleBar->closeButton(), &QPushButton::clicked, this, &KcMenuFeedBackWgt::slotCloseBtnClicked);

    auto* topSeparator = new QLabel(m_centerWidget);
    topSeparator->setFixedSize(px(kFeedbackContentWidth, s), px(1, s));
    topSeparator->setStyleSheet(QString::fromLatin1(kSeparatorStyle));

    auto* textPanel = new QWidget(m_centerWidget);
    // Lets this plain QWidget paint the background and border from its style sheet.
    textPanel->setAttribute(Qt::WA_StyledBackground);
    textPanel->setFixedSize(px(420, s), px(276, s));
    textPanel->setStyleSheet(QString::fromLatin1(kTextPanelStyle).arg(decimal(4)));

    auto* scrollArea = new QScrollArea(textPanel);
    scrollArea->setObjectName(QStringLiteral("scrollarea"));
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setFixedHeight(px(254, s));
    scrollArea->setStyleSheet(QString::fromLatin1(kScrollAreaStyle).arg(decimal(6), decimal(3)));

    // Created without a parent because setWidget below takes ownership.
    m_textEdit = new QTextEdit;
    m_textEdit->setFixedHeight(px(254, s));
    m_textEdit->setPlaceholderText(QObject::tr("ID_DESCRIBE_PROBLEM"));
    m_textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Breaks even a long string without spaces, so no text runs out of the box sideways.
    m_textEdit->setWordWrapMode(QTextOption::WrapAnywhere);
    m_textEdit->setStyleSheet(QString::fromLatin1(kTextBoxStyle).arg(decimal(14)));
    scrollArea->setWidget(m_textEdit);
    // slotTextEdit writes to the counter label, which is created just below, so the text must not
    // be changed in between.
    connect(m_textEdit, &QTextEdit::textChanged, this, &KcMenuFeedBackWgt::slotTextEdit);

    m_counterLabel = new QLabel(QObject::tr("0/300"), textPanel);
    m_counterLabel->setFixedHeight(px(16, s));
    m_counterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counterLabel->setStyleSheet(QString::fromLatin1(kCounterFirstStyle).arg(decimal(12)));

    auto* panelColumn = new QVBoxLayout(textPanel);
    panelColumn->setContentsMargins(px(2, s), 0, px(2, s), 0);
    panelColumn->setSpacing(0);
    panelColumn->addWidget(scrollArea);
    panelColumn->addWidget(m_counterLabel);

    m_contactEdit = new QLineEdit(m_centerWidget);
    m_contactEdit->setFixedSize(px(420, s), px(32, s));
    m_contactEdit->setPlaceholderText(QObject::tr("ID_INFORMATION"));
    m_contactEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_contactEdit->setStyleSheet(QString::fromLatin1(kContactStyle).arg(decimal(14), decimal(4)));

    m_errorLabel = new QLabel(m_centerWidget);
    m_errorLabel->setFixedSize(px(420, s), px(22, s));
    m_errorLabel->setStyleSheet(QString::fromLatin1(kErrorStyle).arg(whole(14)));

    auto* bottomSeparator = new QLabel(m_centerWidget);
    bottomSeparator->setFixedSize(px(kFeedbackContentWidth, s), px(2, s));
    bottomSeparator->setStyleSheet(QString::fromLatin1(kSeparatorStyle));

    m_submitButton = new QPushButton(QObject::tr("ID_SUBMIT"), m_centerWidget);
    m_submitButton->setObjectName(QStringLiteral("submitBtn"));
    m_submitButton->setFixedSize(px(108, s), px(32, s));
    // A click on submit leaves the keyboard focus in the box the user was typing in.
    m_submitButton->setFocusPolicy(Qt::NoFocus);
    m_submitButton->setAutoDefault(false);
    m_submitButton->setDefault(false);
    m_submitButton->setStyleSheet(QString::fromLatin1(kSubmitStyle).arg(whole(4), whole(14)));
    connect(m_submitButton, &QPushButton::clicked, this, &KcMenuFeedBackWgt::slotSimBtnClicked);

    auto* column = new QVBoxLayout(m_centerWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addLayout(kcCentredRow(topSeparator));
    column->addSpacing(px(20, s));
    column->addLayout(kcCentredRow(textPanel));
    column->addSpacing(px(8, s));
    column->addLayout(kcCentredRow(m_contactEdit));
    column->addSpacing(px(2, s));
    column->addLayout(kcCentredRow(m_errorLabel));
    column->addLayout(kcCentredRow(bottomSeparator));
    column->addSpacing(px(12, s));
    column->addLayout(kcCentredRow(m_submitButton));
    column->addSpacing(px(12, s));
    setCenterWidget(m_centerWidget);

    m_textEdit->installEventFilter(this);
    // Mouse presses in a text edit go to its viewport, so a filter on the edit alone would miss
    // them.
    m_textEdit->viewport()->installEventFilter(this);
    m_contactEdit->installEventFilter(this);
}

// Removes an old error message when the user clicks back into one of the input boxes. The event
// itself goes on to the base, so this code does not swallow the click.
bool KcMenuFeedBackWgt::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_errorLabel) {
        // The viewport hands its focus to the text edit, so hasFocus() is true while the edit has
        // it. The contact box is recognised by identity instead.
        if (m_textEdit->viewport()->hasFocus() || watched == m_contactEdit)
            m_errorLabel->clear();
    }
    return KcCustomDialogShadowEffect::eventFilter(watched, event);
}

// Accepts five to ten digits without a leading zero: 10000 passes, 1234 and 01234 fail.
bool KcMenuFeedBackWgt::checkQQ(QString text)
{
    return matchesWhole(QStringLiteral("^[1-9][0-9]{4,9}$"), text);
}

// Accepts eleven digits starting with a listed three-digit group, after an optional 0, 86 or
// 17951. So 86, 138 and eight more digits pass, while a number starting with 154 fails; spaces and
// a plus sign are not accepted.
bool KcMenuFeedBackWgt::checkMobile(QString text)
{
    return matchesWhole(QStringLiteral("(0|86|17951)?(13[0-9]|15[012356789]|18[0-9]|14[57]|17[678])[0-9]{8}$"), text);
}

bool KcMenuFeedBackWgt::checkEmail(QString text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    const int dot = text.indexOf(QLatin1Char('.'));
    return at >= 1 && dot - at >= 2 && text.size() > dot + 2;
}

// An empty text fails all three checks, so the submit slot lets an empty contact through by
// itself.
bool KcMenuFeedBackWgt::checkContactContent(QString text)
{
    return checkQQ(text) || checkMobile(text) || checkEmail(text);
}

void KcMenuFeedBackWgt::slotCloseBtnClicked()
{
    close();
}

// The checks run in order and the first failure ends the click: description, contact, then
// network. Nothing is cleared here, so the user can correct the input and submit again.
void KcMenuFeedBackWgt::slotSimBtnClicked()
{
    const QString feedback = m_textEdit->toPlainText();
    if (feedback.isEmpty()) {
        m_errorLabel->setText(QObject::tr("ID_INPUT_CONTENT"));
        return;
    }
    const QString contact = m_contactEdit->text();
    if (!contact.isEmpty() && !checkContactContent(contact)) {
        m_errorLabel->setText(QObject::tr("ID_CONTACT_FORMAT"));
        return;
    }
    if (!m_online) {
        showToastWidget(QString::fromLatin1(kNetworkNoticeIcon), QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR"));
        return;
    }
    IKcAction* action = m_actionManager ? m_actionManager->getAction(QString::fromLatin1(kSubmitActionId)) : nullptr;
    if (!action)
        return;
    // The user is the action's business: the page leaves "uid" empty.
    action->triggerAction(QJsonObject{
            {"property", QJsonObject{{"feedback", feedback}, {"contact", contact}, {"uid", QString()}}}});
}

void KcMenuFeedBackWgt::setCounter(int length)
{
    m_counterLabel->setText(tr("%1/300").arg(length));
    // The counter turns red at exactly 300 characters, the last length accepted.
    const char* style = length == kFeedbackMaxLength ? kCounterFullStyle : kCounterStyle;
    m_counterLabel->setStyleSheet(QString::fromLatin1(style).arg(KcWidgetScale::styleNumber(12 * m_pageScale)));
}

// Runs on every text change, including those made by code. Example: with 305 characters and the
// cursor at 120, excess is 5 and cut is 115, so characters 115 to 119 go and the cursor ends at
// 115.
void KcMenuFeedBackWgt::slotTextEdit()
{
    const QString text = m_textEdit->toPlainText();
    const int length = text.size();
    if (length <= kFeedbackMaxLength) {
        setCounter(length);
        return;
    }
    // Too long: what was just typed or pasted, right before the cursor, gives way.
    const int excess = length - kFeedbackMaxLength;
    const int cursorAt = m_textEdit->textCursor().position();
    // Never goes below zero: with the cursor at 3 and an excess of 5, the first five characters
    // are removed.
    const int cut = qMax(0, cursorAt - excess);
    QString shortened = text;
    shortened.remove(cut, excess);
    // Emits textChanged and so enters this slot again, now with 300 characters; that inner call
    // updates the counter. It also moves the cursor to the start, which is why the position is set
    // again below.
    m_textEdit->setPlainText(shortened);
    QTextCursor cursor = m_textEdit->textCursor();
    cursor.setPosition(qMin(cut, shortened.size()));
    m_textEdit->setTextCursor(cursor);
    m_counterLabel->setStyleSheet(QString::fromLatin1(kCounterFullStyle).arg(KcWidgetScale::styleNumber(12 * m_pageScale)));
}

void KcMenuFeedBackWgt::slotFeedbackResult(bool bRet)
{
    if (!m_textEdit)
        return; // not built yet: this page sent nothing
    if (!bRet) {
        showToastWidget(QString::fromLatin1(kUpdateNoticeIcon), QObject::tr("ID_SUBMIT_FAILED"));
        return;
    }
    // Clearing also runs slotTextEdit, which puts the counter back to zero.
    m_textEdit->clear();
    m_contactEdit->clear();
    // Hides instead of closing, because close() would delete the page while the notice is still to
    // be placed from its submit button.
    hide();
    showToastWidget(QString::fromLatin1(kFeedbackSentIcon), QObject::tr("ID_FEEDBACK_SUBMIT"));
    // With this page as the context object, the call is dropped if the page is deleted before the
    // delay ends.
    QTimer::singleShot(kFeedbackCloseDelayMs, Qt::PreciseTimer, this, &KcMenuFeedBackWgt::slotCloseWind);
}

// Takes effect at the next submit click; a request already handed to the action is not touched.
void KcMenuFeedBackWgt::slotInternetStatusChanged(bool bStatus)
{
    m_online = bStatus;
}

void KcMenuFeedBackWgt::slotCloseWind()
{
    close();
}

void KcMenuFeedBackWgt::showToastWidget(const QString& icon, const QString& text)
{
    auto* notice = new KcWarningWidget(this, m_pageScale);
    const int side = px(kNoticeIconSize, m_pageScale);
    notice->getIconLbl()->setPixmap(QPixmap(icon).scaled(side, side, Qt::IgnoreAspectRatio));
    notice->getWarningLbl()->setText(text);
    const QRect button = m_submitButton->geometry();
    const QPoint corner = m_submitButton->parentWidget()->mapTo(this, QPoint(button.x() + button.width(), button.y()));
    // move needs screen coordinates here, hence mapToGlobal. At scale 1 a button corner at (700,
    // 600) puts the notice at (556, 380), left of and above the button.
    notice->move(mapToGlobal(corner) - QPoint(int(kFeedbackNoticeDx * m_pageScale), int(kFeedbackNoticeDy * m_pageScale)));
    notice->show();
}
