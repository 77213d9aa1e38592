/*
 * Shows users as rows in a modal, frameless window, either to list them or to pick one. Mode,
 * excluded uids and raised hands have to be set before setUsers, which reads them while it fills
 * the lookup maps and builds the rows. A main list holds the entered users and a second list holds
 * the hits for the text in the search field; the main list is kept up to date during a search, so
 * clearing the text only has to switch pages. An outer stack chooses between the empty page and
 * the content, an inner one between main list, hits and no hits. Closing sets m_closed, and
 * status, audio and choice reports from rows are then ignored until the next setUsers.
 */
#include "kcuserlistwidget.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcnetworkmanager.h"
#include "ikcuser.h"
#include "kcpinyininitial.h"
#include "kcuseritemwidget.h"
#include "kcuserlistconstants.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

using namespace KcUserListConst;

namespace {
// KcUserItemWidget::setUser reads the same fields by literal name, so a renamed field has to
// change in both places.
const QString kSchoolKey = QStringLiteral("defaultSchoolName");
const QString kClassroomKey = QStringLiteral("defaultClassRoomName");
const QString kNameKey = QStringLiteral("realname");
const QString kMobileKey = QStringLiteral("mobile");

// Tests the two ASCII ranges by hand because QChar::isLetter also accepts letters of other
// scripts, such as Chinese characters. Text that fails here, including empty text, ends up in the
// "#" group.
bool startsWithAsciiLetter(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString orNoName(const QString& text)
{
    return text.isEmpty() ? QString::fromLatin1(kNoName) : text;
}

// A field that is absent or not a string gives an empty string, so callers need no check of their
// own.
QString infoText(IKcUser* user, const QString& key)
{
    return user->getUserInfo().value(key).toString();
}
} // namespace

KcUserListWidget::KcUserListWidget(QWidget* parent, double scale)
    : QWidget(parent)
    , m_scale(scale)
{
    buildUi();
}

void KcUserListWidget::buildUi()
{
    // Without a frame the system offers no title bar to drag, so the mouse handlers at the end of
    // the class move the window. ApplicationModal keeps input away from the application's other
    // windows while this one is shown.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("ID_WINDOW_TITLE"));
    // Leaves the margin around baseFrame see-through, so the shadow drawn there blends with
    // whatever lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    // The sizes add up at scale 1: 640 of content plus two margins of 5 is 650, and 32 of title,
    // 700 of stack, 8 at the bottom and two margins of 5 make 750. Change one and the others have
    // to follow.
    setFixedSize(px(650), px(750));
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(px(5), px(5), px(5), px(5));
    windowLayout->setSpacing(0);

    auto* baseFrame = new QFrame(this);
    baseFrame->setObjectName(QStringLiteral("baseFrame"));
    baseFrame->setStyleSheet(QStringLiteral(
        "QFrame#baseFrame{border:0px solid #cccccc;background-color: rgb(255, 255, 255);border-radius:4px}"));
    auto* shadow = new QGraphicsDropShadowEffect(baseFrame);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#d8dbdd")));
    shadow->setBlurRadius(10);
    baseFrame->setGraphicsEffect(shadow);
    windowLayout->addWidget(baseFrame);
    auto* baseLayout = new QVBoxLayout(baseFrame);
    baseLayout->setContentsMargins(0, 0, 0, px(8));
    baseLayout->setSpacing(0);

    auto* title = new QWidget(baseFrame);
    title->setObjectName(QStringLiteral("TitleWidget"));
    title->setFixedSize(px(640), px(32));
    title->setStyleSheet(QStringLiteral(
        "QWidget#TitleWidget{border:none; border-bottom:1px solid rgb(226,226,226);color:#333333}"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(px(10), 0, 0, 0);
    titleLayout->setSpacing(0);
    m_titleLabel = new QLabel(title);
    m_titleLabel->setStyleSheet(QStringLiteral("border:0px solid red; color:#333333;"));
    m_countLabel = new QLabel(title);
    m_countLabel->setStyleSheet(QStringLiteral("color:#999999;"));
    m_countLabel->setScaledContents(true);
    auto* closeBtn = new QPushButton(title);
    closeBtn->setFixedSize(px(38), px(32));
    closeBtn->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);}"
                                           "QPushButton:hover{border-image:url(%2);}"
                                           "QPushButton:pressed{border-image:url(%3);}")
                                .arg(QString::fromLatin1(kCloseNormal), QString::fromLatin1(kCloseHover),
                                     QString::fromLatin1(kClosePress)));
    connect(closeBtn, &QPushButton::clicked, this, &KcUserListWidget::onCloseWindow);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addSpacing(px(12));
    titleLayout->addWidget(m_countLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(closeBtn);
    baseLayout->addWidget(title);

    m_outerStack = new QStackedWidget(baseFrame);
    m_outerStack->setObjectName(QStringLiteral("userStackedWidget"));
    m_outerStack->setFixedSize(px(640), px(700));
    m_outerStack->setStyleSheet(QStringLiteral("QStackedWidget#userStackedWidget{border:0px}"));
    // The order of adding sets the page numbers used elsewhere: 0 is this empty page and 1 is the
    // page with search bar and lists.
    m_outerStack->addWidget(buildEmptyPage(kNoUser, "ID_LIST_NOUSER", px(-40)));

    auto* hasUser = new QWidget(m_outerStack);
    hasUser->setObjectName(QStringLiteral("HasUserWidget"));
    hasUser->setFixedSize(px(640), px(700));
    hasUser->setStyleSheet(QStringLiteral("QWidget#HasUserWidget{border:0px solid red}"));
    auto* hasUserLayout = new QVBoxLayout(hasUser);
    hasUserLayout->setContentsMargins(px(40), 0, px(40), 0);
    hasUserLayout->setSpacing(0);
    hasUserLayout->addWidget(buildSearchBar());

    m_innerStack = new QStackedWidget(hasUser);
    m_innerStack->setObjectName(QStringLiteral("userStackedWidget"));
    m_innerStack->setFixedSize(px(588), px(600));
    m_innerStack->setStyleSheet(QStringLiteral("QStackedWidget#userStackedWidget{border:0px solid gray}"));
    m_mainList = buildList();
    m_mainList->setAttribute(Qt::WA_TabletTracking);
    m_searchList = buildList();
    // These pages are also chosen by number: 0 is the main list, 1 the search hits, 2 the picture
    // for a search without hits.
    m_innerStack->addWidget(m_mainList);
    m_innerStack->addWidget(m_searchList);
    m_innerStack->addWidget(buildEmptyPage(kNoUserSearched, "ID_LIST_NOUSER_SEARCHED", 0));
    hasUserLayout->addWidget(m_innerStack);
    m_outerStack->addWidget(hasUser);
    baseLayout->addWidget(m_outerStack);
}

QWidget* KcUserListWidget::buildEmptyPage(const char* picture, const char* text, int spacing)
{
    auto* page = new QWidget(this);
    page->setFixedSize(px(640), px(700));
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(spacing);
    auto* image = new QLabel(page);
    image->setFixedSize(px(285), px(256));
    image->setStyleSheet(QStringLiteral("border:none"));
    // Scales to the label's size, which is already final because setFixedSize ran first. The
    // proportions of the picture are not kept.
    image->setPixmap(QPixmap(QString::fromLatin1(picture))
                         .scaled(image->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    auto* caption = new QPushButton(tr(text), page);
    caption->setFlat(true);
    caption->setFixedSize(px(285), px(20));
    caption->setStyleSheet(QStringLiteral("border:none; color:#666666;"));
    layout->addStretch();
    layout->addWidget(image, 0, Qt::AlignHCenter);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget* KcUserListWidget::buildSearchBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("SearchWidget"));
    bar->setFixedSize(px(560), px(100));
    bar->setStyleSheet(QStringLiteral("QWidget#SearchWidget{border:0px solid red}"));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, px(20), 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(px(40));

    auto* area = new QWidget(bar);
    area->setObjectName(QStringLiteral("SearchAreaWidget"));
    area->setFixedSize(px(280), px(33));
    area->setStyleSheet(QStringLiteral("QWidget#SearchAreaWidget{border:1px solid rgb(226,226,226); border-radius: %0px}")
                            .arg(4 * m_scale));
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(px(10), 0, 0, 0);
    areaLayout->setSpacing(0);
    m_searchField = new QLineEdit(area);
    m_searchField->setFixedSize(px(224), px(30));
    m_searchField->setStyleSheet(QStringLiteral("border:0px solid red;"));
    m_searchField->setProperty("supportVirtualKeyBoard", true);
    m_searchField->setPlaceholderText(tr("ID_LIST_SEARCH_INPUT_HINT"));
    // Queued: the search runs after the key press that changed the text has been handled.
    connect(m_searchField, &QLineEdit::textChanged, this, &KcUserListWidget::slotSearchUser, Qt::QueuedConnection);
    // Stays in the layout and clickable even when it shows no picture. slotSearchUser gives it one
    // while there is text to clear.
    m_searchClearBtn = new QPushButton(area);
    m_searchClearBtn->setObjectName(QStringLiteral("SearchClearBtn"));
    m_searchClearBtn->setFixedSize(px(14), px(14));
    m_searchClearBtn->setStyleSheet(QStringLiteral("QPushButton#SearchClearBtn{border:0px;image:url(none);}"));
    connect(m_searchClearBtn, &QPushButton::clicked, this, &KcUserListWidget::slotClearSearchInfo);
    auto* searchBtn = new QPushButton(area);
    searchBtn->setObjectName(QStringLiteral("SearchBtn"));
    searchBtn->setFixedSize(px(14), px(14));
    searchBtn->setStyleSheet(QStringLiteral("QPushButton#SearchBtn{border:0px;image:url(%1);}")
                                 .arg(QString::fromLatin1(kSearch)));
    areaLayout->addWidget(m_searchField);
    areaLayout->addWidget(m_searchClearBtn);
    areaLayout->addWidget(searchBtn);

    m_sortButton = new QPushButton(bar);
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    m_sortButton->setFixedSize(px(72), px(32));
    m_sortButton->setStyleSheet(
        QStringLiteral("QPushButton#sortButton{border:1px solid rgb(226,226,226);border-radius:%0px;background:transparent;}"
                       "QPushButton#sortButton:pressed{border:1px solid #1890ff;}")
            .arg(4 * m_scale));
    auto* sortLayout = new QHBoxLayout(m_sortButton);
    sortLayout->setContentsMargins(0, px(6), 0, px(6));
    sortLayout->setSpacing(px(2));
    m_sortIcon = new QLabel(m_sortButton);
    m_sortIcon->setFixedSize(px(20), px(20));
    m_sortIcon->setStyleSheet(QStringLiteral("border:none;image:url(%1)").arg(QString::fromLatin1(kSort)));
    m_sortText = new QLabel(tr("ID_LIST_SORT_BUTTON"), m_sortButton);
    m_sortText->setFixedHeight(px(20));
    m_sortText->setStyleSheet(QStringLiteral("background-color:transparent;font-family: Microsoft YaHei;font-size: %1px;"
                                             "color: #666666;text-align: left;border:none;")
                                  .arg(14 * m_scale));
    sortLayout->addStretch();
    sortLayout->addWidget(m_sortIcon);
    sortLayout->addWidget(m_sortText);
    sortLayout->addStretch();
    // The icon and caption are child labels with style sheets of their own, which the button's
    // :pressed rule does not reach. eventFilter recolours them on press and release.
    m_sortButton->installEventFilter(this);
    connect(m_sortButton, &QPushButton::clicked, this, &KcUserListWidget::slotSortBtnClicked);

    m_muteAllWidget = new QWidget(bar);
    m_muteAllWidget->setObjectName(QStringLiteral("MuteAllWidget"));
    m_muteAllWidget->setAttribute(Qt::WA_StyledBackground);
    m_muteAllWidget->setFixedSize(px(144), px(32));
    auto* muteLayout = new QHBoxLayout(m_muteAllWidget);
    muteLayout->setContentsMargins(px(12), px(6), px(12), px(6));
    muteLayout->setSpacing(px(6));
    m_muteAllIcon = new QPushButton(m_muteAllWidget);
    m_muteAllIcon->setFixedSize(px(20), px(20));
    m_muteAllText = new QPushButton(tr("ID_LIST_MUTEALL"), m_muteAllWidget);
    m_muteAllText->setFlat(true);
    m_muteAllText->setFixedSize(px(70), px(20));
    muteLayout->addWidget(m_muteAllIcon);
    muteLayout->addWidget(m_muteAllText);
    connect(m_muteAllIcon, &QPushButton::clicked, this, &KcUserListWidget::slotMuteAll);
    connect(m_muteAllText, &QPushButton::clicked, this, &KcUserListWidget::slotMuteAll);
    // Catches presses on the area around the icon and the caption; those two buttons handle their
    // own clicks and call the same slot.
    m_muteAllWidget->installEventFilter(this);
    // Has to come after the icon and caption are created, because it sets a style sheet on them as
    // well as on the surrounding widget.
    setMuteAllEnabled(false);

    row->addWidget(area);
    row->addStretch();
    row->addWidget(m_sortButton);
    row->addWidget(m_muteAllWidget);
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(px(22));
    layout->addWidget(buildHeaderRow());
    auto* separator = new QLabel(bar);
    separator->setFixedSize(px(560), px(2));
    separator->setStyleSheet(QStringLiteral("border:none; border-bottom:1px solid lightgray"));
    layout->addWidget(separator);
    return bar;
}

// Mirrors the row layout of KcUserItemWidget, with the same margins, spacing and column widths.
// The leading 8 plus the empty column of 24 equals the row's letter button of 32.
QWidget* KcUserListWidget::buildHeaderRow()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pTitleWidget"));
    header->setFixedSize(px(560), px(17));
    header->setStyleSheet(QStringLiteral("QLabel,QPushButton{font-family: Microsoft YaHei;font-size: %1px;color:#666666;border:none;}")
                              .arg(12 * m_scale));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(px(8), 0, px(12), 0);
    layout->setSpacing(px(12));
    layout->addSpacing(px(8));
    // Takes an unscaled width and scales it itself, so callers must not pass px() values.
    auto column = [&](const QString& text, int width) {
        auto* label = new QLabel(text, header);
        label->setFixedWidth(px(width));
        layout->addWidget(label);
        return label;
    };
    column(QString(), 24);
    column(tr("ID_LIST_SCHOOL"), 158);
    column(tr("ID_LIST_CLASSROOM"), 158);
    column(tr("ID_LIST_USERNAME"), 88);
    column(tr("ID_LIST_ACCOUNT"), 102)->hide();
    // These columns are shown when listing; setMode hides them when changing users and shows the
    // placeholders instead.
    m_listColumns << column(tr("ID_LISTENER_HANDUP"), 28) << column(tr("ID_AUDIO"), 28);
    auto* interactive = new QPushButton(tr("ID_LIST_INTERACTIVE"), header);
    interactive->setFlat(true);
    interactive->setFixedWidth(px(28));
    layout->addWidget(interactive);
    m_listColumns << interactive;
    // One placeholder of width 28 for each of the three listing columns, so the headings to their
    // left keep their places when setMode swaps the two groups.
    for (int i = 0; i < 3; ++i) {
        QLabel* placeholder = column(QString(), 28);
        placeholder->hide();
        m_placeholderColumns << placeholder;
    }
    layout->addStretch();
    return header;
}

// The list is 588 wide and its rows are 560, which leaves 28 at scale 1, enough for the scroll bar
// of 10 beside them.
QListWidget* KcUserListWidget::buildList()
{
    auto* list = new QListWidget(this);
    list->setFixedSize(px(588), px(600));
    // The list itself takes no keyboard focus, so scrolling or clicking in it does not end typing
    // in the search field.
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // slotItemMoved adds a distance in pixels to the scroll bar's value. In the per-item scroll
    // mode that value would count rows instead.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setStyleSheet(
        QStringLiteral("QListWidget{border:none;}QListWidget::item{height:%0;}"
                       "QListWidget::item:selected{background-color:transparent;}"
                       "QListWidget::item:hover{background-color:transparent;}"
                       "QScrollBar:vertical{width:%1px;background:transparent;border:none;}"
                       "QScrollBar::handle:vertical{background:rgba(0,0,0,0.2);border-radius:%2px;}"
                       "QScrollBar::handle:vertical:hover{background:rgba(0,0,0,0.3);}"
                       "QScrollBar::handle:vertical:pressed{background:rgba(0,0,0,0.4);}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}")
            .arg(30 * m_scale)
            .arg(10 * m_scale)
            .arg(4 * m_scale));
    return list;
}

// Takes effect at the next setUsers or addUser; rows that are already shown stay.
void KcUserListWidget::setExcludedUids(QList<int> uids)
{
    m_excludedUids = uids;
}

// The order given here is the order in which rebuildUserList puts these users on top. The number
// of entries is also the index at which addUser inserts, so call this before setUsers.
void KcUserListWidget::setHandupUsers(QList<IKcUser*> users)
{
    m_handupUsers = users;
}

void KcUserListWidget::setMode(int mode)
{
    m_searchField->setPlaceholderText(tr("ID_LIST_SEARCH_INPUT_HINT"));
    // Stored even for an unknown mode, for which the method then returns and leaves title and
    // columns as they were. Rows built earlier keep the mode they were built with.
    m_mode = mode;
    const bool listing = isListMode(mode);
    if (!listing && !isChangeMode(mode))
        return;
    m_titleLabel->setText(listing ? tr("ID_TITLE_USER_LIST") : tr("ID_TITLE_CHANGE_USER"));
    for (QWidget* column : qAsConst(m_listColumns))
        column->setVisible(listing);
    for (QWidget* placeholder : qAsConst(m_placeholderColumns))
        placeholder->setVisible(!listing);
    m_muteAllWidget->setVisible(listing);
}

void KcUserListWidget::setNetWorkManager(IKcNetWorkManager* manager)
{
    m_netWorkManager = manager;
    // Null is accepted at each step, for the manager, the monitor and its object; then the network
    // state stays at what setUsers was last told.
    IKcNetWorkStateMonitor* monitor = manager ? manager->getNetWorkStateMonitor() : nullptr;
    // UniqueConnection lets the same manager be set again without the slot running twice per
    // change.
    if (monitor && monitor->getObject())
        connect(monitor->getObject(), SIGNAL(sglNetWorkState(bool)), this, SLOT(slotInternetStatusChanged(bool)),
                Qt::UniqueConnection);
}

void KcUserListWidget::setActionManager(IKcActionManager* manager)
{
    m_actionManager = manager;
}

// Replaces the whole content and reopens the window for reports. The size test uses the users as
// given, before exclusions: when listing, 1 user leads to the empty page and 2 go on; when
// changing, 4 lead there and 5 go on. The later test on n covers the case where exclusions remove
// all the rest.
void KcUserListWidget::setUsers(QMap<int, IKcUser*> users, bool networkNormal)
{
    m_mainList->clear();
    m_searchList->clear();
    m_mainRows.clear();
    m_searchRows.clear();
    // If there was text, this emits textChanged, but slotSearchUser is queued and runs only after
    // the new rows exist. It then selects the main list and refreshes the counts.
    m_searchField->clear();
    m_closed = false;
    m_audioOnCount = 0;
    m_networkNormal = networkNormal;

    // The speaker's own classroom is among the users: listing needs one more, changing needs
    // more than the four tiles already show.
    const int minimum = isListMode(m_mode) ? 1 : isChangeMode(m_mode) ? 4 : 0;
    if (users.size() <= minimum) {
        setCounts(0, 0);
        m_outerStack->setCurrentIndex(0);
        return;
    }

    m_usersByUid.clear();
    m_sequenceByUid.clear();
    m_schoolMap.clear();
    m_classroomMap.clear();
    m_userNameMap.clear();
    m_mobileMap.clear();
    int n = 0;
    for (auto it = users.constBegin(); it != users.constEnd(); ++it) {
        IKcUser* user = it.value();
        // Null users are dropped here and in addUser, so code that walks the maps can use their
        // values without a check.
        if (!user || m_excludedUids.contains(it.key()))
            continue;
        if (!user->isAudioMuted())
            ++m_audioOnCount;
        // The number advances only for users that are entered, so skipped ones leave no gaps: the
        // entries are numbered 0 to n - 1.
        enterUser(user, n++);
    }

    if (n > 0) {
        rebuildUserList();
        setMuteAllEnabled(m_audioOnCount != 0);
        m_innerStack->setCurrentIndex(0);
        m_outerStack->setCurrentIndex(1);
    } else {
        setCounts(0, 0);
        m_outerStack->setCurrentIndex(0);
    }
}

// Files the user in every lookup map. The sequence number is remembered by uid because searchUsers
// needs its length to recover the plain text from the keys.
void KcUserListWidget::enterUser(IKcUser* user, int sequence)
{
    const QJsonObject info = user->getUserInfo();
    const QString number = QString::number(sequence);
    const int uid = user->getUid();
    m_usersByUid.insert(uid, user);
    m_sequenceByUid.insert(uid, sequence);
    // The number keeps users of the same school apart, since a map holds one value per key: "Hill"
    // with sequences 3 and 12 becomes "Hill3" and "Hill12".
    m_schoolMap.insert(info.value(kSchoolKey).toString() + number, user);
    m_classroomMap.insert(orNoName(info.value(kClassroomKey).toString()) + number, user);
    m_userNameMap.insert(orNoName(info.value(kNameKey).toString()) + number, user);
    m_mobileMap.insert(info.value(kMobileKey).toString(), user);
}

// Orders the map's keys by initial letter, with non-letters after the letters, then moves active
// users ahead of inactive ones, and on request puts raised hands on top. Keys and labels stay
// parallel, index by index. The map must hold no null users.
KcUserListWidget::Ordered KcUserListWidget::orderKeys(const QMap<QString, IKcUser*>& map, bool handupFirst) const
{
    const QStringList keys = map.keys();
    std::vector<std::pair<QString, QString>> sorted; // sort key, map key
    sorted.reserve(static_cast<size_t>(keys.size()));
    // The sort key is the capital initial plus the key's position in the map, for example "H10".
    // It also serves as the row's label, of which the row shows just the first character.
    for (int i = 0; i < keys.size(); ++i)
        sorted.emplace_back(initialLetterOf(keys.at(i).left(1)).toUpper() + QString::number(i), keys.at(i));
    // As text: within a letter index 10 sorts before index 2.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_partition(sorted.begin(), sorted.end(), [](const auto& e) { return startsWithAsciiLetter(e.first); });

    Ordered activeFirst;
    Ordered inactive;
    // Because entries are handed out in sorted order, both the active and the inactive part stay
    // sorted without another pass.
    for (const auto& entry : sorted) {
        const QString label = startsWithAsciiLetter(entry.first) ? entry.first : QString::fromLatin1(kOtherGroup);
        Ordered& part = map.value(entry.second)->getStatus() == UserStatusActive ? activeFirst : inactive;
        part.keys << entry.second;
        part.labels << label;
    }
    // Taken before the inactive entries are appended, when the list still holds active users only.
    activeFirst.active = activeFirst.keys.size();
    activeFirst.keys << inactive.keys;
    activeFirst.labels << inactive.labels;
    if (!handupFirst)
        return activeFirst;

    Ordered result;
    // From here on this is a count and no longer a boundary: an inactive user with a raised hand
    // may be moved in front of active ones.
    result.active = activeFirst.active;
    for (IKcUser* handup : m_handupUsers) {
        if (!handup)
            continue;
        for (int i = 0; i < activeFirst.keys.size(); ++i) {
            // Compares uids and not pointers. A raised hand whose user is not in the map matches
            // nothing and is passed over.
            if (map.value(activeFirst.keys.at(i))->getUid() == handup->getUid()) {
                // Taking the entry out of both lists at the same index keeps them parallel and
                // prevents the user from appearing again in the remainder appended below.
                result.keys << activeFirst.keys.takeAt(i);
                result.labels << activeFirst.labels.takeAt(i);
                break;
            }
        }
    }
    result.keys << activeFirst.keys;
    result.labels << activeFirst.labels;
    return result;
}

// Rebuilds the main list from m_schoolMap without asking for users again. It reads status and
// raised hands anew, so the active count is computed afresh and not adjusted.
void KcUserListWidget::rebuildUserList()
{
    m_rowLabels.clear();
    m_mainList->clear();
    // Clearing the list deletes its items, so the pointers to them in this map have to go at the
    // same time.
    m_mainRows.clear();
    const Ordered ordered = orderKeys(m_schoolMap, true);
    m_activeCount = ordered.active;
    for (int i = 0; i < ordered.keys.size(); ++i) {
        m_rowLabels << ordered.labels.at(i);
        insertRow(m_schoolMap.value(ordered.keys.at(i)), ordered.labels.at(i), -1, false);
    }
    setCounts(m_activeCount, m_mainRows.size());
}

void KcUserListWidget::rebuildSearchList()
{
    m_searchList->clear();
    m_searchRows.clear();
    m_rowLabels.clear();
    m_searchSchoolMap.clear();
    int j = 0;
    // Numbers the hits afresh from 0; the number only keeps hits of the same school from replacing
    // each other in the map and is unrelated to the sequence stored by enterUser.
    for (IKcUser* hit : qAsConst(m_searchHits))
        m_searchSchoolMap.insert(infoText(hit, kSchoolKey) + QString::number(j++), hit);
    // Raised hands get no priority among search hits, unlike in the main list.
    const Ordered ordered = orderKeys(m_searchSchoolMap, false);
    m_searchActiveCount = ordered.active;
    for (int i = 0; i < ordered.keys.size(); ++i) {
        m_rowLabels << ordered.labels.at(i);
        insertRow(m_searchSchoolMap.value(ordered.keys.at(i)), ordered.labels.at(i), -1, true);
    }
    setCounts(m_searchActiveCount, m_searchRows.size());
}

// Looks for the text, case-sensitively, in names, schools and classrooms. Hits are stored under
// the uid, so a user who matches by name and by school gives one row.
void KcUserListWidget::searchUsers(const QString& text)
{
    m_searchSchoolMap.clear();
    m_searchHits.clear();
    m_searchRows.clear();
    for (const QMap<QString, IKcUser*>* map : {&m_userNameMap, &m_schoolMap, &m_classroomMap}) {
        for (auto it = map->constBegin(); it != map->constEnd(); ++it) {
            const int uid = it.value()->getUid();
            // Cuts the sequence number off the key: with sequence 12 the last two characters go,
            // and "Hill12" becomes "Hill". Otherwise a search for "1" would match the number.
            const int digits = QString::number(m_sequenceByUid.value(uid)).size();
            const QString value = it.key().left(it.key().size() - digits);
            if (value.contains(text, Qt::CaseSensitive))
                m_searchHits.insert(uid, it.value());
        }
    }
    rebuildSearchList();
}

// Tests a single user on the same three fields as searchUsers, reading them directly, so that
// addUser can update the hits without running the whole search again.
bool KcUserListWidget::matchesSearch(IKcUser* user, const QString& text) const
{
    const QJsonObject info = user->getUserInfo();
    for (const QString& key : {kSchoolKey, kClassroomKey, kNameKey}) {
        if (info.value(key).toString().contains(text, Qt::CaseSensitive))
            return true;
    }
    return false;
}

// A negative index, or one beyond the end, appends the row. Callers remove an existing row of the
// same user first, because the row map holds one item per uid.
KcUserItemWidget* KcUserListWidget::insertRow(IKcUser* user, const QString& label, int index, bool inSearchList)
{
    QListWidget* list = inSearchList ? m_searchList : m_mainList;
    // Style sheets are resolved again for a row and all its children at every reparenting and at
    // every style sheet set on a parent, and each resolution reloads the letter button's picture:
    // the row is made in the list's viewport, where it stays, and gets its background before its
    // children get their looks.
    auto* row = new KcUserItemWidget(list->viewport(), m_scale);
    row->setBackColor(QStringLiteral("#FFFFFF"));
    row->setUser(m_mode, label, user, m_networkNormal);
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(px(560), px(60)));
    // The item has to be in the list before setItemWidget can attach a row to it.
    list->insertItem(index < 0 || index > list->count() ? list->count() : index, item);
    list->setItemWidget(item, row);
    (inSearchList ? m_searchRows : m_mainRows).insert(user->getUid(), item);

    connect(row, &KcUserItemWidget::signalMuteAudio, this, &KcUserListWidget::slotMuteAudio);
    connect(row, &KcUserItemWidget::signalUserInteractive, this, &KcUserListWidget::slotUserInteractive);
    connect(row, &KcUserItemWidget::signalUserChanged, this, &KcUserListWidget::slotUserChanged);
    // During a search a user may have a row in both lists. Only the main row reports status, so a
    // departure is handled once; slotUserStatusChanged then updates the search row itself.
    if (!inSearchList)
        connect(row, &KcUserItemWidget::signalUserStatus, this, &KcUserListWidget::slotUserStatusChanged);
    connect(row, &KcUserItemWidget::signalMousePress, this, &KcUserListWidget::slotItemPress);
    connect(row, &KcUserItemWidget::signalMouseMove, this, &KcUserListWidget::slotItemMoved);
    return row;
}

// Removes a user's row and tells whether it had been built as active. False means either an
// inactive row or no row at all, so callers can use the result directly to correct their counts.
bool KcUserListWidget::takeRow(QMap<int, QListWidgetItem*>& rows, QListWidget* list, int uid)
{
    QListWidgetItem* item = rows.take(uid);
    if (!item)
        return false;
    QWidget* row = list->itemWidget(item);
    // Read before the item is deleted. This is the presence at the time the row was filled, which
    // is what the count was based on, not the user's present status.
    const bool active = row && row->property(kActiveProperty).toBool();
    if (row) {
        // The row goes away later; what it still reports must not count twice.
        row->disconnect(this);
        row->hide();
    }
    // takeItem removes the item from the list and leaves its deletion to the caller.
    delete list->takeItem(list->row(item));
    return active;
}

// Gives null for a missing list, an index out of range or an item without a row widget.
KcUserItemWidget* KcUserListWidget::rowAt(QListWidget* list, int index)
{
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? qobject_cast<KcUserItemWidget*>(list->itemWidget(item)) : nullptr;
}

// Handles both a newcomer and a known user who comes back, whose row is replaced. The main list is
// updated in either case, also while a search is showing, and the counts displayed belong to the
// list in view.
void KcUserListWidget::addUser(IKcUser* user)
{
    if (!user || m_excludedUids.contains(user->getUid()))
        return;
    const int uid = user->getUid();
    const QString text = m_searchField->text();
    // Places the row just below the raised hands: with two of them the index is 2, the third row.
    // Letter order returns with the next rebuild.
    const int index = m_handupUsers.size();
    const QString label = schoolLetterOf(infoText(user, kSchoolKey));

    if (m_usersByUid.contains(uid)) {
        // A row that was active is already counted, so the count rises only when the replaced row
        // was not.
        if (!takeRow(m_mainRows, m_mainList, uid))
            ++m_activeCount;
        insertRow(user, label, index, false);
        if (text.isEmpty()) {
            setCounts(m_activeCount, m_mainRows.size());
            return;
        }
        if (!matchesSearch(user, text))
            return;
        if (!takeRow(m_searchRows, m_searchList, uid))
            ++m_searchActiveCount;
        insertRow(user, label, index, true);
        setCounts(m_searchActiveCount, m_searchRows.size());
        return;
    }

    // The window may be showing the empty page, and the first user to arrive has to bring up the
    // lists.
    if (m_outerStack->currentIndex() == 0)
        m_outerStack->setCurrentIndex(1);
    // Continues the numbering of setUsers: with entries 0 to 4 present, the newcomer gets 5.
    enterUser(user, m_userNameMap.size());
    insertRow(user, label, index, false);
    ++m_activeCount;
    if (text.isEmpty()) {
        setCounts(m_activeCount, m_mainRows.size());
    } else if (matchesSearch(user, text)) {
        insertRow(user, label, index, true);
        ++m_searchActiveCount;
        setCounts(m_searchActiveCount, m_searchRows.size());
        // The newcomer is the first hit of a search that had found nobody, so the page without
        // hits gives way to the hits.
        if (m_innerStack->currentIndex() == 2)
            m_innerStack->setCurrentIndex(1);
    }
}

// Rebuilds and moves the user's main row; the counts stay, since one row goes and one comes. The
// search list is not reordered, in line with its order without raised hands.
void KcUserListWidget::onUserHandup(QList<IKcUser*> handupUsers, IKcUser* user, bool isHandup)
{
    if (!user)
        return;
    const QString label = schoolLetterOf(infoText(user, kSchoolKey));
    takeRow(m_mainRows, m_mainList, user->getUid());
    // A raised hand goes to the very top. A lowered one goes below as many rows as there are hands
    // in the new list: with two left, to index 2.
    insertRow(user, label, isHandup ? 0 : handupUsers.size(), false);
    m_handupUsers = handupUsers;
}

// Acts only on users who went offline or left. Their row is rebuilt at the end of the list, where
// setUser reads the new status and greys it.
void KcUserListWidget::slotUserStatusChanged(IKcUser* pUser)
{
    if (m_closed || !pUser)
        return;
    const UserStatus status = pUser->getStatus();
    if (status != UserStatusOffline && status != UserStatusLeft)
        return;
    const int uid = pUser->getUid();
    const QString label = schoolLetterOf(infoText(pUser, kSchoolKey));
    // Guards against counting twice: if offline is followed by left, the second call finds a row
    // already built as inactive, so an active count of 5 becomes 4 and stays there.
    const bool wasActive = takeRow(m_mainRows, m_mainList, uid);
    insertRow(pUser, label, -1, false);
    // Runs backwards because removeAt shifts the later entries down, which would make a forward
    // loop skip one.
    for (int i = m_handupUsers.size() - 1; i >= 0; --i) {
        if (m_handupUsers.at(i) && m_handupUsers.at(i)->getUid() == uid)
            m_handupUsers.removeAt(i);
    }
    if (wasActive && m_activeCount > 0)
        --m_activeCount;

    const QString text = m_searchField->text();
    if (!text.isEmpty()) {
        // Users who are not among the hits leave the search list and the displayed search counts
        // untouched.
        if (m_searchRows.contains(uid)) {
            const bool wasSearchActive = takeRow(m_searchRows, m_searchList, uid);
            insertRow(pUser, label, -1, true);
            if (wasSearchActive && m_searchActiveCount > 0)
                --m_searchActiveCount;
            setCounts(m_searchActiveCount, m_searchRows.size());
        }
    } else {
        setCounts(m_activeCount, m_mainRows.size());
    }

    if (pUser->isAudioMuted() && m_audioOnCount > 0) {
        --m_audioOnCount;
        setMuteAllEnabled(m_audioOnCount != 0);
    }
}

// Receives the text by value because the call is queued and the field may have changed again by
// then. Each change runs a full search, whereas emptying the field just returns to the main list.
void KcUserListWidget::slotSearchUser(QString text)
{
    if (!text.isEmpty()) {
        m_mainList->scrollToTop();
        m_searchClearBtn->setStyleSheet(
            QStringLiteral("QPushButton#SearchClearBtn{border:0px;image:url(%1);}"
                           "QPushButton#SearchClearBtn:hover,QPushButton#SearchClearBtn:disabled{image:url(%2);}")
                .arg(QString::fromLatin1(kSearchCloseNormal), QString::fromLatin1(kSearchCloseHover)));
        searchUsers(text);
        m_innerStack->setCurrentIndex(m_searchHits.isEmpty() ? 2 : 1);
    } else {
        m_searchList->scrollToTop();
        m_searchClearBtn->setStyleSheet(QStringLiteral("QPushButton#SearchClearBtn{border:0px;image:url(none);}"));
        m_innerStack->setCurrentIndex(0);
        // The main list's counts were kept current during the search but not displayed, so they
        // are put back here.
        setCounts(m_activeCount, m_mainRows.size());
    }
}

// The rest follows from the field's textChanged signal, which brings slotSearchUser into its
// branch for empty text.
void KcUserListWidget::slotClearSearchInfo()
{
    m_searchField->clear();
}

// Brings back letter order after addUser, onUserHandup and status changes have placed rows by
// index.
void KcUserListWidget::slotSortBtnClicked()
{
    rebuildUserList();
}

// Affects rows built from now on; existing rows keep the look and connections they were created
// with.
void KcUserListWidget::slotInternetStatusChanged(bool bNormal)
{
    m_networkNormal = bNormal;
}

// bMute is true when the audio was turned on, so true adds one. Mute-all looks available as long
// as the count is not 0.
void KcUserListWidget::slotMuteAudio(bool bMute)
{
    if (m_closed)
        return;
    m_audioOnCount += bMute ? 1 : -1;
    setMuteAllEnabled(m_audioOnCount != 0);
}

// Reached from the icon, the caption and a press on the area around them. It does nothing when no
// audio is counted as on.
void KcUserListWidget::slotMuteAll()
{
    if (m_audioOnCount == 0)
        return;
    // Set before the action runs, so a repeated call stops at the check above until a row turns
    // its audio on again.
    m_audioOnCount = 0;
    setMuteAllEnabled(false);
    IKcAction* action = m_actionManager ? m_actionManager->getAction(QString::fromLatin1(kMuteAllAction)) : nullptr;
    if (action)
        action->triggerAction();
    QList<QListWidget*> lists{m_mainList};
    if (!m_searchField->text().isEmpty())
        lists << m_searchList;
    for (QListWidget* list : lists) {
        for (int i = 0; i < list->count(); ++i) {
            // setAudioOn updates just the row's flag and icon and emits nothing, so the count
            // stays at 0 while the loop runs.
            if (KcUserItemWidget* row = rowAt(list, i))
                row->setAudioOn(false);
        }
    }
}

// Shows active users first and all rows second: 3 active in 12 rows gives "(3/12)".
void KcUserListWidget::setCounts(int active, int rows)
{
    m_countLabel->setText(QStringLiteral("(%1/%2)").arg(active).arg(rows));
}

// arg fills the lowest-numbered marker first, so the radius goes to %0 and the colour to %1
// although %1 stands earlier in the first string.
void KcUserListWidget::setMuteAllEnabled(bool enabled)
{
    // Only the look: the buttons stay clickable and mute all checks the count itself.
    m_muteAllWidget->setStyleSheet(
        QStringLiteral("QWidget#MuteAllWidget{border:none;background-color:%1; border-radius: %0px}")
            .arg(4 * m_scale)
            .arg(enabled ? QStringLiteral("#E5E5E5") : QStringLiteral("#F4F4F4")));
    m_muteAllIcon->setStyleSheet(QStringLiteral("QPushButton{border:none;image:url(%0); }")
                                     .arg(QString::fromLatin1(enabled ? kMuteAllEnabled : kMuteAllDisabled)));
    m_muteAllText->setStyleSheet(enabled ? QStringLiteral("border:none;color:#666666")
                                         : QStringLiteral("border:none;color:#E5E5E5"));
}

// The receiver gets the user before the window closes, while the lists are still filled. Closing
// sets m_closed, so a second report is dropped.
void KcUserListWidget::slotUserInteractive(IKcUser* pUser)
{
    if (m_closed)
        return;
    emit signalUserInteractive(pUser);
    onCloseWindow();
}

void KcUserListWidget::slotUserChanged(IKcUser* pUser)
{
    if (m_closed)
        return;
    emit signalUserChanged(pUser);
    onCloseWindow();
}

// Hides the window and does not delete it; setUsers can fill it again. signalClose comes last,
// when the lists are already empty.
void KcUserListWidget::onCloseWindow()
{
    clearLists();
    hide();
    emit signalClose();
}

void KcUserListWidget::clearLists()
{
    // Set before the lists are emptied, so that rows which still report while they go away change
    // nothing.
    m_closed = true;
    m_mainList->clear();
    m_searchList->clear();
    m_usersByUid.clear();
    m_schoolMap.clear();
    m_userNameMap.clear();
    m_mobileMap.clear();
    m_searchHits.clear();
    m_searchSchoolMap.clear();
    m_mainRows.clear();
    m_searchRows.clear();
    m_rowLabels.clear();
}

// The point is in the row's own coordinates and serves as the starting mark for slotItemMoved.
void KcUserListWidget::slotItemPress(QPoint point)
{
    m_lastRowPoint = point;
}

void KcUserListWidget::slotItemMoved(QPoint point)
{
    const int dy = point.y() - m_lastRowPoint.y();
    // The mark stays where it is until the threshold is passed, so small steps add up: moves to 4,
    // 8 and 12 pixels from it do nothing twice and then change the scroll bar by 12.
    if (qAbs(dy) <= kDragScrollThreshold)
        return;
    // The search text decides which list is in view, the same test that slotSearchUser uses to
    // choose the page.
    QListWidget* visible = m_searchField->text().isEmpty() ? m_mainList : m_searchList;
    QScrollBar* bar = visible->verticalScrollBar();
    bar->setValue(bar->value() + dy);
    m_lastRowPoint = point;
}

// Adds to the normal handling and does not replace it: the event goes on to the base class, so the
// sort button still sends its clicked signal.
bool KcUserListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sortButton && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const bool pressed = event->type() == QEvent::MouseButtonPress;
        m_sortIcon->setStyleSheet(QStringLiteral("border:none;image:url(%1)")
                                      .arg(QString::fromLatin1(pressed ? kSortPress : kSort)));
        m_sortText->setStyleSheet(QStringLiteral("background-color:transparent;font-family: Microsoft YaHei;font-size: %1px;"
                                                 "color: %2;text-align: left;border:none;")
                                      .arg(14 * m_scale)
                                      .arg(pressed ? QStringLiteral("#1890ff") : QStringLiteral("#666666")));
    } else if (watched == m_muteAllWidget && event->type() == QEvent::MouseButtonPress) {
        slotMuteAll();
    }
    return QWidget::eventFilter(watched, event);
}

void KcUserListWidget::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    // Remembers where in the window it was grabbed. Pressed at (20, 10), with the pointer later at
    // (320, 210) on the screen, the window moves to (300, 200) and stays under the pointer.
    m_pressOffset = event->pos();
    QWidget::mousePressEvent(event);
}

void KcUserListWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Moves the window only between a press and a release that this widget received itself.
    if (m_dragging)
        move(event->globalPos() - m_pressOffset);
    QWidget::mouseMoveEvent(event);
}

void KcUserListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
