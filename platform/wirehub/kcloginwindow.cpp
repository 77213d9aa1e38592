/*
 * Builds a fixed-size sign-in window from a JSON description and posts the typed account to the
 * back end. A stack holds the account form, shown first, and a tabbed panel with the caller's
 * pages. sltSignIn() starts one request at a time and answer() ends it: a refusal stays on the
 * form with a message, an accepted account is announced by sigSignedIn and may switch the stack to
 * the pages. Closing deletes the window, and closeEvent() reports it as the user's act unless
 * closeSilently() began it.
 */
#include "kcloginwindow.h"

#include "wirehublog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kLeftWidth = 400;
constexpr int kRightWidth = 500;
constexpr int kHeight = 560;
constexpr int kEditWidth = 314;
constexpr int kEditHeight = 40;
constexpr int kLoginStateSignedIn = 0;

// Filled by chained arg() calls in marker order: %1 font size, %2 left padding, %3 border colour
// under the mouse. With scale 1 and no style given, that is 16, 8 and #1890FF.
const char kEditStyle[] = "QLineEdit{border:1px solid #D9D9D9;font-family:Microsoft YaHei;font-size:%1px;color:#333333;"
                          "padding-left:%2px;background:#ffffff;border-radius:2px;}QLineEdit:hover{border:1px solid %3;}";
// %1 is the normal colour, %2 the font size, %3, %4 and %5 the hover, pressed and disabled
// colours; the arguments must keep this order.
const char kButtonStyle[] = "QPushButton{background-color:%1;border-radius:2px;border:0px;font-family:Microsoft YaHei;"
                            "font-size:%2px;color:#ffffff;}QPushButton:hover{background-color:%3;}"
                            "QPushButton:pressed{background-color:%4;}QPushButton:disabled{background-color:%5;}";
// %2 stands twice on purpose: one arg() call replaces both, so the checked tab's text and
// underline share a colour.
const char kTabStyle[] = "QPushButton{border:none;font-family:Microsoft YaHei;font-size:%1px;color:#666666;}"
                         "QPushButton:checked{color:%2;border-bottom:2px solid %2;}";

// Scales a design size to pixels and cuts off the fraction: 48 at scale 1.25 gives 60, 314 gives
// 392 (from 392.5).
int px(double design, double scale)
{
    return int(design * scale);
}

// A missing key, a value that is not a string and an empty string all lead to the fallback.
QString text(const QJsonObject& object, const char* key, const char* fallback)
{
    const QString value = object.value(QLatin1String(key)).toString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

// The scale and the colours are read first because the build functions below use them for their
// sizes and style sheets. A scale that is missing, zero or negative counts as 1.0. Null pages are
// left out of m_pages, so a list holding nothing but nulls counts as no pages in answer().
KcLoginWindow::KcLoginWindow(const QJsonObject& pageInfo, const QList<QWidget*>& pages, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_client(this)
{
    const double scale = pageInfo.value("scalefactor").toDouble();
    m_scale = scale > 0.0 ? scale : 1.0;
    m_moreInfoAfterLogin = pageInfo.value("inputMoreInfoAfterLogin").toBool();
    const QJsonObject style = pageInfo.value("style").toObject();
    m_color = text(style, "color", "#1890FF");
    m_hoverColor = text(style, "hoverColor", "#2F9BFF");
    m_pressColor = text(style, "pressColor", "#2089E9");
    m_disableColor = text(style, "disableColor", "#B7B7B7");
    for (QWidget* page : pages) {
        if (page)
            m_pages.append(page);
    }

    setObjectName(QStringLiteral("KcLoginWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QObject::tr("ID_LOGIN_TITLE"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#KcLoginWindow{background:#ffffff;}"));

    m_stack = new QStackedWidget(this);
    // Added first, so it has index 0 and is the page the stack shows at the start.
    m_stack->addWidget(buildAccountPage());
    m_pagesPanel = buildPagesPanel(pages);
    m_stack->addWidget(m_pagesPanel);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildLeftPanel(pageInfo));
    row->addWidget(m_stack);

    // The right side grows to the largest page, and the height leaves room for the tab row of 48
    // design pixels. At scale 1, without pages, the window is 900 by 560; a page 700 wide and 600
    // high makes it 1100 by 648.
    int rightWidth = px(kRightWidth, m_scale);
    int height = px(kHeight, m_scale);
    for (QWidget* page : pages) {
        if (page) {
            rightWidth = qMax(rightWidth, page->width());
            height = qMax(height, page->height() + px(48, m_scale));
        }
    }
    setFixedSize(px(kLeftWidth, m_scale) + rightWidth, height);
}

QString KcLoginWindow::localImagePath(const QString& url)
{
    // "file:///" + a folder: on Windows "file:///C:/...", here "file:////opt/...".
    QString path = url;
    if (path.startsWith(QLatin1String("file:///")))
        path = path.mid(8);
    if (!QFileInfo::exists(path) && QFileInfo::exists(QLatin1Char('/') + path))
        path.prepend(QLatin1Char('/'));
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    return path;
}

QWidget* KcLoginWindow::buildLeftPanel(const QJsonObject& pageInfo)
{
    const QJsonObject left = pageInfo.value("leftPageInfo").toObject();
    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("leftPage"));
    panel->setFixedWidth(px(kLeftWidth, m_scale));
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    panel->setScaledContents(true);
    const QString image = localImagePath(left.value("backgroudImage").toString());
    const QPixmap picture(image);
    // A missing or unreadable picture does not stop the window: the panel is filled with the main
    // colour instead.
    if (picture.isNull()) {
        qCWarning(lcWirehub) << "login window: no picture at" << image;
        panel->setStyleSheet(QStringLiteral("background:%1;").arg(m_color));
    } else {
        panel->setPixmap(picture);
    }
    const QString title = left.value("title").toString();
    if (!title.isEmpty())
        panel->setToolTip(title);
    return panel;
}

QWidget* KcLoginWindow::buildAccountPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(60, m_scale), px(24, m_scale), px(60, m_scale), px(40, m_scale));
    column->setSpacing(px(16, m_scale));

    auto* closeRow = new QHBoxLayout;
    auto* closeButton = new QPushButton(QStringLiteral("\u2715"), page);
    closeButton->setObjectName(QStringLiteral("loginCloseButton"));
    closeButton->setFixedSize(px(32, m_scale), px(32, m_scale));
    closeButton->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#999999;font-size:%1px;}"
                                              "QPushButton:hover{color:%2;}")
                                       .arg(px(16, m_scale)).arg(m_color));
    closeRow->addStretch();
    closeRow->addWidget(closeButton);
    // Goes through close() and so closeEvent(), which reports it as a close by the user.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* title = new QLabel(QObject::tr("ID_LOGIN_TITLE"), page);
    title->setStyleSheet(QStringLiteral("font-family:Microsoft YaHei;font-size:%1px;color:#333333;").arg(px(24, m_scale)));

    const QString editStyle = QString::fromLatin1(kEditStyle).arg(px(16, m_scale)).arg(px(8, m_scale)).arg(m_color);
    m_mobileEdit = new QLineEdit(page);
    m_mobileEdit->setObjectName(QStringLiteral("loginMobileEdit"));
    m_mobileEdit->setPlaceholderText(QObject::tr("ID_LOGIN_MOBILE"));
    m_mobileEdit->setFixedSize(px(kEditWidth, m_scale), px(kEditHeight, m_scale));
    m_mobileEdit->setStyleSheet(editStyle);
    m_mobileEdit->setMaxLength(32);
    m_passwordEdit = new QLineEdit(page);
    m_passwordEdit->setObjectName(QStringLiteral("loginPasswordEdit"));
    m_passwordEdit->setPlaceholderText(QObject::tr("ID_LOGIN_PASSWORD"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setFixedSize(px(kEditWidth, m_scale), px(kEditHeight, m_scale));
    m_passwordEdit->setStyleSheet(editStyle);
    m_passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);

    m_errorLabel = new QLabel(page);
    m_errorLabel->setObjectName(QStringLiteral("loginErrorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFixedWidth(px(kEditWidth, m_scale));
    m_errorLabel->setStyleSheet(QStringLiteral("font-family:Microsoft YaHei;font-size:%1px;color:#FF4141;").arg(px(14, m_scale)));

    m_signInButton = new QPushButton(QObject::tr("ID_LOGIN_BUTTON"), page);
    m_signInButton->setObjectName(QStringLiteral("loginSignInButton"));
    m_signInButton->setFixedSize(px(kEditWidth, m_scale), px(kEditHeight, m_scale));
    m_signInButton->setStyleSheet(QString::fromLatin1(kButtonStyle)
                                          .arg(m_color).arg(px(16, m_scale)).arg(m_hoverColor, m_pressColor, m_disableColor));
    connect(m_signInButton, &QPushButton::clicked, this, &KcLoginWindow::sltSignIn);
    // Return in the password field takes the same path as the button, so sltSignIn() has to do all
    // the checks itself.
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &KcLoginWindow::sltSignIn);

    column->addLayout(closeRow);
    column->addSpacing(px(24, m_scale));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(px(24, m_scale));
    column->addWidget(m_mobileEdit, 0, Qt::AlignHCenter);
    column->addWidget(m_passwordEdit, 0, Qt::AlignHCenter);
    column->addWidget(m_errorLabel, 0, Qt::AlignHCenter);
    column->addWidget(m_signInButton, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget* KcLoginWindow::buildPagesPanel(const QList<QWidget*>& pages)
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(px(16, m_scale), 0, px(8, m_scale), 0);
    auto* pageStack = new QStackedWidget(panel);
    auto* group = new QButtonGroup(panel);
    for (QWidget* page : pages) {
        if (!page)
            continue;
        auto* tab = new QPushButton(page->windowTitle(), panel);
        tab->setCheckable(true);
        tab->setFixedHeight(px(48, m_scale));
        tab->setStyleSheet(QString::fromLatin1(kTabStyle).arg(px(16, m_scale)).arg(m_color));
        // The count is read before the page is added, so the tab's id equals the index the page is
        // about to get. Skipped null pages leave no gap: for A, null, B the ids are 0 and 1. This
        // lets idClicked drive setCurrentIndex directly.
        group->addButton(tab, pageStack->count());
        tabs->addWidget(tab);
        pageStack->addWidget(page);
        page->show();
    }
    // Without any page there is no button 0; otherwise the first tab is checked to match the page
    // the stack shows first.
    if (group->button(0))
        group->button(0)->setChecked(true);
    connect(group, &QButtonGroup::idClicked, pageStack, &QStackedWidget::setCurrentIndex);
    tabs->addStretch();
    auto* closeButton = new QPushButton(QStringLiteral("\u2715"), panel);
    closeButton->setObjectName(QStringLiteral("pagesCloseButton"));
    closeButton->setFixedSize(px(32, m_scale), px(32, m_scale));
    closeButton->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#999999;font-size:%1px;}").arg(px(16, m_scale)));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    tabs->addWidget(closeButton);
    column->addLayout(tabs);
    column->addWidget(pageStack);
    return panel;
}

bool KcLoginWindow::isShowingPages() const
{
    return m_stack->currentWidget() == m_pagesPanel;
}

// Keeps the flag and the button in step. The flag is what blocks a second request from the Return
// key, which the disabled button does not stop.
void KcLoginWindow::setBusy(bool busy)
{
    m_requestPending = busy;
    m_signInButton->setEnabled(!busy);
}

void KcLoginWindow::sltSignIn()
{
    if (m_requestPending)
        return;
    // Spaces around the number are dropped, but the password is sent as typed because a space may
    // belong to it.
    const QString mobile = m_mobileEdit->text().trimmed();
    const QString password = m_passwordEdit->text();
    if (mobile.isEmpty() || password.isEmpty()) {
        m_errorLabel->setText(QObject::tr("ID_LOGIN_EMPTY_INPUT"));
        return;
    }
    m_errorLabel->clear();
    setBusy(true);
    // The window may be closed and deleted while the request runs; the guarded pointer is then
    // null and the reply is dropped.
    QPointer<KcLoginWindow> self(this);
    // The password travels in the body only; the client never logs bodies.
    m_client.postForm(QString(), QString::fromLatin1(AccountLoginApi),
                      {{QStringLiteral("mobile"), mobile}, {QStringLiteral("password"), password}},
                      [self](KcHttpClient::Outcome outcome, const QJsonObject& reply, const QString&) {
                          if (self)
                              self->answer(outcome, reply);
                      });
}

void KcLoginWindow::answer(KcHttpClient::Outcome outcome, const QJsonObject& reply)
{
    // Done before any return, so the user can try again after a refusal as well as after a
    // success.
    setBusy(false);
    if (outcome != KcHttpClient::Answered || !reply.value("success").toBool()) {
        const QString message = reply.value("message").toString();
        // The back end's own text is preferred; a reply without one, for whatever reason, shows
        // the network error text.
        m_errorLabel->setText(message.isEmpty() ? QObject::tr("ID_SCENARIO_SPEAKER_NETWORKERROR") : message);
        qCInfo(lcWirehub) << "account sign-in refused, errCode" << reply.value("errCode").toInt();
        return;
    }
    const QJsonObject data = reply.value("data").toObject();
    // A reply without a numeric loginState counts as signed in.
    const int state = data.value("loginState").toInt(kLoginStateSignedIn);
    const QString mobile = m_mobileEdit->text().trimmed();
    m_passwordEdit->clear();
    if (state != kLoginStateSignedIn) {
        // Signed in elsewhere: the account stays usable here, the user may sign in again.
        m_errorLabel->setText(QObject::tr("ID_LOGIN_ELSEWHERE"));
    } else if (m_moreInfoAfterLogin && !m_pages.isEmpty()) {
        m_stack->setCurrentWidget(m_pagesPanel);
    }
    // Sent for both states, after the form or the pages have been brought up to date, so receivers
    // find the window in its final state. Nothing here closes the window; with no pages to show,
    // the account form simply stays until someone closes it.
    emit sigSignedIn(mobile, state);
}

void KcLoginWindow::closeSilently()
{
    // Must be set before close(), which runs closeEvent() before it returns. It is not reset,
    // since a closed window is deleted and not shown again.
    m_closingSilently = true;
    close();
}

void KcLoginWindow::closeEvent(QCloseEvent* event)
{
    const bool byUser = !m_closingSilently;
    QWidget::closeEvent(event);
    if (byUser)
        emit sigClosedByUser();
}

void KcLoginWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the window and count as giving up the sign-in; only the close button does.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}
