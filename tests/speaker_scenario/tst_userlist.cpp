/*
 * Exercises the user list of the teaching window: how rows are grouped, ordered, counted, searched
 * and scrolled, and how clicks on a row or on the mute-all bar travel to the user objects and back
 * as signals. Most tests fill a SpeakerUsers, open a list over it with openList and read the
 * result through uidsOf, lettersOf and the count label; a few drive a single row or a helper
 * function directly. Slots ending in _data supply the table for the test of the same name. The
 * tests share no state, but within each one the users must be declared before the list, whose rows
 * point at them.
 */
#include "speakerusers.h"

#include <ikcactionmanager.h>
#include <kcmuteallaudioaction.h>
#include <kcpinyininitial.h>
#include <kcuseritemwidget.h>
#include <kcuserlistwidget.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {
// Holds the mute-all action under its id, as the program's action manager does.
class OneActionManager : public IKcActionManager
{
public:
    // The action is borrowed, so it has to outlive this manager and whatever asks the manager for
    // it.
    explicit OneActionManager(IKcAction* action)
        : m_action(action)
    {
    }
    IKcAction* getAction(QString id) override
    {
        // An unknown id gives null, so code that looks the action up under another id gets nothing
        // and the mute-all test fails on its signal count.
        return id == QLatin1String("ID_SCENARIO_LISTENER_MUTEALLAUDIO") ? m_action : nullptr;
    }
    void addAction(IKcAction*) override {}

private:
    IKcAction* m_action;
};

QList<int> uidsOf(QListWidget* list)
{
    // Uids come out in row order, top to bottom, which lets a test compare sorting with one list.
    // The row and its user are dereferenced unchecked, so each item needs a row widget with a user
    // set.
    QList<int> uids;
    for (int i = 0; i < list->count(); ++i)
        uids << KcUserListWidget::rowAt(list, i)->user()->getUid();
    return uids;
}

QString lettersOf(QListWidget* list)
{
    // One group letter per row, repeated for rows of the same group: two "#" rows add "##".
    QString letters;
    for (int i = 0; i < list->count(); ++i)
        letters += KcUserListWidget::rowAt(list, i)->letterButton()->text();
    return letters;
}

void mouse(QWidget* widget, QEvent::Type type, const QPoint& pos)
{
    // The position is in the widget's own coordinates. After a release no button is held any more,
    // while press and move report the left button as still down. sendEvent delivers at once, so
    // callers can check the effect on the next line.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A list opened as the teaching window opens it, the own classroom excluded.
std::unique_ptr<KcUserListWidget> openList(SpeakerUsers& users, int mode, QList<IKcUser*> handups = {},
                                           bool networkNormal = true)
{
    auto list = std::make_unique<KcUserListWidget>(nullptr, 1.0);
    // Exclusions, raised hands and mode are in place before setUsers, the call that brings in the
    // users, so the tests see them reflected as soon as the list is returned.
    list->setExcludedUids({SpeakerUsers::kLocalUid});
    list->setHandupUsers(handups);
    list->setMode(mode);
    list->setUsers(users.byUid(), networkNormal);
    return list;
}
} // namespace

// Qt Test runs these private slots in declaration order, and a slot with a _data partner once per
// table row.
class TestUserList : public QObject
{
    Q_OBJECT

private slots:
    void groupLetter_data();
    void groupLetter();
    void groupsOrderLettersThenOthers();
    void equalLettersOrderByIndexText();
    void activeAndRaisedHandsFirst_data();
    void activeAndRaisedHandsFirst();
    void emptyListShowsNoUserPage_data();
    void emptyListShowsNoUserPage();
    void search_data();
    void search();
    void joinDuringSearch();
    void muteAllOnceAndOnlyWithAudioOn();
    void rowShowsDashesForMissingNames();
    void changeUserOnlyOnStillClick_data();
    void changeUserOnlyOnStillClick();
    void audioButtonToggles();
    void rowSignalsAfterCloseIgnored();
    void dragScrollsBeyondThreshold_data();
    void dragScrollsBeyondThreshold();
    void everyPictureIsBuilt_data();
    void everyPictureIsBuilt();
};

void TestUserList::groupLetter_data()
{
    // The first character alone decides the group: "7th school" goes to "#" although letters
    // follow the digit, and the same holds for the character outside GBK. Lower case is folded, so
    // "abc school" lands in "A".
    QTest::addColumn<QString>("school");
    QTest::addColumn<QString>("group");
    QTest::newRow("GB2312 0xB1B1") << QStringLiteral("\u5317\u4eac\u4e00\u4e2d") << "B";
    QTest::newRow("lower-case ASCII") << "abc school" << "A";
    QTest::newRow("digit") << "7th school" << "#";
    QTest::newRow("not in GBK") << QStringLiteral("\ud55c school") << "#";
    QTest::newRow("empty") << "" << "#";
    // The gap between S and T belongs to no letter.
    QTest::newRow("code 0xCBF5") << QStringLiteral("\u7f29") << "#";
}

void TestUserList::groupLetter()
{
    QFETCH(QString, school);
    QFETCH(QString, group);
    // The helper is called directly, so a wrong letter shows up here apart from any sorting or
    // widget trouble.
    QCOMPARE(schoolLetterOf(school), group);
}

void TestUserList::groupsOrderLettersThenOthers()
{
    // Two of the five schools have no letter, one because of its digit and one because it is
    // empty. By character code "#" would sort before "A", so the expected "ABZ##" needs the list
    // to place that group last on purpose.
    SpeakerUsers users;
    users.add(1001, "7th school");
    users.add(1002, "zebra school");
    users.add(1003, "");
    users.add(1004, QStringLiteral("\u5317\u4eac"));
    users.add(1005, "apple school");
    auto list = openList(users, 2);
    QCOMPARE(lettersOf(list->mainList()), QStringLiteral("ABZ##"));
    // Only the three lettered rows are compared, apple, the Chinese name under B, then zebra. The
    // order of 1001 and 1003 inside "#" is left open.
    QCOMPARE(uidsOf(list->mainList()).mid(0, 3), (QList<int>{1005, 1004, 1002}));
}

void TestUserList::equalLettersOrderByIndexText()
{
    SpeakerUsers users;
    // Twelve users are needed for index texts of two digits, where text order and number order
    // part. The expected order is text order applied twice. The school keys first sort as 0, 1,
    // 10, 11, 2 and so on, which puts 1011 and 1012 at positions 2 and 3 and 1009 and 1010 at
    // positions 10 and 11. Sorting those positions as text again, 0, 1, 10, 11, 2, brings 1009 and
    // 1010 up to third and fourth place.
    for (int i = 0; i < 12; ++i)
        users.add(1001 + i, "A school");
    auto list = openList(users, 2);
    // Sort keys A0, A1, A10, A11, A2, ... of the keys "A school0", "A school1", "A school10", ...
    QCOMPARE(uidsOf(list->mainList()),
             (QList<int>{1001, 1002, 1009, 1010, 1011, 1012, 1003, 1004, 1005, 1006, 1007, 1008}));
}

void TestUserList::activeAndRaisedHandsFirst_data()
{
    // Rows fall into three blocks: raised hands, then active users, then offline ones, the last
    // two sorted by letter. In the last case 1005 and 1003 lead with raised hands, Beta and Delta
    // follow, and offline Alpha closes. The count is active users over all users, so a raised hand
    // adds nothing extra: four of five are active there.
    QTest::addColumn<QList<int>>("offline");
    QTest::addColumn<QList<int>>("handups");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QString>("count");
    // Schools: 1001 Alpha, 1002 Beta, 1003 Gamma, 1004 Delta, 1005 Echo.
    QTest::newRow("by letter") << QList<int>{} << QList<int>{} << QList<int>{1001, 1002, 1004, 1005, 1003}
                               << "(5/5)";
    QTest::newRow("active first") << QList<int>{1001, 1004, 1005} << QList<int>{}
                                  << QList<int>{1002, 1003, 1001, 1004, 1005} << "(2/5)";
    QTest::newRow("latest hand first") << QList<int>{1001} << QList<int>{1005, 1003}
                                       << QList<int>{1005, 1003, 1002, 1004, 1001} << "(4/5)";
}

void TestUserList::activeAndRaisedHandsFirst()
{
    QFETCH(QList<int>, offline);
    QFETCH(QList<int>, handups);
    QFETCH(QList<int>, order);
    QFETCH(QString, count);
    SpeakerUsers users;
    QMap<int, KcUser*> byUid;
    const QStringList schools{"Alpha", "Beta", "Gamma", "Delta", "Echo"};
    for (int i = 0; i < schools.size(); ++i)
        byUid.insert(1001 + i, users.add(1001 + i, schools.at(i)));
    // Statuses change before the list is opened, so the test covers the order built on opening and
    // not a later move of rows.
    for (int uid : offline)
        byUid.value(uid)->setStatus(UserStatusOffline);
    // The hands keep the order of the table column, because that order is handed to the list.
    QList<IKcUser*> hands;
    for (int uid : handups)
        hands << byUid.value(uid);
    auto list = openList(users, 2, hands);
    QCOMPARE(uidsOf(list->mainList()), order);
    QCOMPARE(list->countLabel()->text(), count);
}

void TestUserList::emptyListShowsNoUserPage_data()
{
    // The row names count our own classroom too, while "remote" does not. Mode 2 shows the list
    // from one remote classroom on; mode 3 needs four, so three remotes, four in all, still give
    // page 0.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("remote");
    QTest::addColumn<int>("page");
    QTest::newRow("list, only us") << 2 << 0 << 0;
    QTest::newRow("list, one more") << 2 << 1 << 1;
    QTest::newRow("change, four in all") << 3 << 3 << 0;
    QTest::newRow("change, five in all") << 3 << 4 << 1;
}

void TestUserList::emptyListShowsNoUserPage()
{
    QFETCH(int, mode);
    QFETCH(int, remote);
    QFETCH(int, page);
    SpeakerUsers users;
    for (int i = 0; i < remote; ++i)
        users.add(1001 + i, "School");
    auto list = openList(users, mode);
    QCOMPARE(list->outerStack()->currentIndex(), page);
    // In mode 3 this also covers three existing remotes: with the no-user page up, the label reads
    // zero and not their number.
    if (page == 0)
        QCOMPARE(list->countLabel()->text(), QStringLiteral("(0/0)"));
}

void TestUserList::search_data()
{
    // Pages of the inner stack are 0 for the full list, 1 for hits and 2 for a search without
    // hits. The "-" row finds 1002, whose room is empty, and 1003, whose user name is empty,
    // because the search also sees the dashes that stand in for missing names.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("found");
    QTest::addColumn<int>("page");
    QTest::newRow("missing names") << "-" << QList<int>{1002, 1003} << 1;
    QTest::newRow("case counts") << "abc" << QList<int>{} << 2;
    QTest::newRow("school") << "ABC" << QList<int>{1001} << 1;
    QTest::newRow("user name") << "Wang" << QList<int>{1004} << 1;
    QTest::newRow("mobile not searched") << "1390" << QList<int>{} << 2;
    QTest::newRow("cleared") << "" << QList<int>{} << 0;
}

void TestUserList::search()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, found);
    QFETCH(int, page);
    SpeakerUsers users;
    users.add(1001, "ABC school", "Room 1", "Li");
    users.add(1002, "Bay school", "", "Zhao");
    users.add(1003, "Cove school", "Room 3", "");
    users.add(1004, "Dune school", "Room 4", "Wang");
    auto list = openList(users, 2);
    // QLineEdit signals textChanged only when the text differs. Without this first text, setting
    // "" on an empty field would change nothing and the "cleared" case would test nothing.
    list->searchField()->setText("x");
    list->searchField()->setText(text);
    // Typing need not take effect within setText, so the page is polled until it matches or times
    // out.
    QTRY_COMPARE(list->innerStack()->currentIndex(), page);
    QList<int> hits = uidsOf(list->searchList());
    // Hits are sorted by uid because their row order is not under test here; the expected column
    // is written in ascending order.
    std::sort(hits.begin(), hits.end());
    // On page 0 the search is over and the "found" column has no meaning.
    if (page != 0)
        QCOMPARE(hits, found);
    // Hits live in a list of their own, so the main list keeps its four rows whatever was typed.
    QCOMPARE(list->mainList()->count(), 4);
}

void TestUserList::joinDuringSearch()
{
    SpeakerUsers users;
    users.add(1001, "North school");
    users.add(1002, "South school");
    auto list = openList(users, 2);
    list->searchField()->setText("North");
    QTRY_COMPARE(list->searchList()->count(), 1);

    // A classroom that doesn't match the running search joins the main list only, and the label
    // goes on counting hits, not users. These checks follow without waiting, so addUser has to
    // update both lists before it returns.
    list->addUser(users.add(1003, "East school"));
    QCOMPARE(list->searchList()->count(), 1);
    QCOMPARE(list->mainList()->count(), 3);
    QCOMPARE(list->countLabel()->text(), QStringLiteral("(1/1)"));

    // "North Hill school" matches the search text, so it appears in both lists and the label moves
    // from (1/1) to (2/2).
    list->addUser(users.add(1004, "North Hill school"));
    QCOMPARE(uidsOf(list->searchList()).count(1004), 1);
    QCOMPARE(list->countLabel()->text(), QStringLiteral("(2/2)"));
    // The same classroom joining again keeps one row in each list.
    list->addUser(users.manager()->getUser(1004));
    QCOMPARE(uidsOf(list->searchList()).count(1004), 1);
    QCOMPARE(uidsOf(list->mainList()).count(1004), 1);

    // Clearing the field brings the main list back, and the label counts all four classrooms
    // again.
    list->searchField()->clear();
    QTRY_COMPARE(list->innerStack()->currentIndex(), 0);
    QCOMPARE(list->countLabel()->text(), QStringLiteral("(4/4)"));
}

void TestUserList::muteAllOnceAndOnlyWithAudioOn()
{
    SpeakerUsers users;
    KcUser* talking = users.add(1001, "Alpha");
    KcUser* quiet = users.add(1002, "Beta");
    KcMuteAllAudioAction action(users.manager(), nullptr, nullptr);
    // Bare pointers link the lists to this manager and the manager to the action. Declared in this
    // order, the lists are destroyed first and the action after them.
    OneActionManager actions(&action);
    QSignalSpy muted(&action, &KcMuteAllAudioAction::signalMuteAllAudio);

    // Nobody's audio on: the bar does nothing, not even the action.
    auto silent = openList(users, 2);
    silent->setActionManager(&actions);
    silent->slotMuteAll();
    QCOMPARE(muted.count(), 0);

    // The audio goes on before the second list is opened, so the bar has to pick the state up
    // while the list is being filled.
    talking->muteAudio(false);
    auto list = openList(users, 2);
    list->setActionManager(&actions);
    // The bar's colour is its visible state: #E5E5E5 while somebody's audio is on, #F4F4F4 once
    // nobody's is. A changed colour in the style has to be changed here too.
    QVERIFY(list->muteAllBar()->styleSheet().contains("#E5E5E5"));
    // A press alone triggers the bar; no release is sent.
    mouse(list->muteAllBar(), QEvent::MouseButtonPress, QPoint(3, 3));
    QCOMPARE(muted.count(), 1);
    QVERIFY(talking->isAudioMuted());
    QVERIFY(quiet->isAudioMuted());
    for (int i = 0; i < list->mainList()->count(); ++i)
        QVERIFY(!KcUserListWidget::rowAt(list->mainList(), i)->isAudioOn());
    QVERIFY(list->muteAllBar()->styleSheet().contains("#F4F4F4"));
    // Everybody is muted by now, so a second call must not reach the action, and the count stays
    // at 1.
    list->slotMuteAll();
    QCOMPARE(muted.count(), 1);
}

void TestUserList::rowShowsDashesForMissingNames()
{
    SpeakerUsers users;
    KcUserItemWidget row(nullptr, 1.0);
    // Room and user name are passed empty, and the row shows "--" for each.
    row.setUser(2, "A", users.add(1001, "A school", "", ""), true);
    QCOMPARE(row.classroomLabel()->text(), QStringLiteral("--"));
    QCOMPARE(row.userNameLabel()->text(), QStringLiteral("--"));
    // Sixty wide characters don't fit the school label, so its text must end in the ellipsis
    // character U+2026. Reusing the row also shows that setUser can replace an earlier user.
    const QString longSchool(60, QChar(0x5317));
    row.setUser(2, "B", users.add(1002, longSchool), true);
    QVERIFY(row.schoolLabel()->text().endsWith(QChar(0x2026)));
}

void TestUserList::changeUserOnlyOnStillClick_data()
{
    // The press lands at (40, 20). Each later case alters one thing against the first: the release
    // point by a pixel, the network state, or the mode. So each condition is shown to block the
    // change by itself.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("network");
    QTest::addColumn<int>("changed");
    QTest::newRow("still click") << 3 << QPoint(40, 20) << true << 1;
    QTest::newRow("one pixel off") << 3 << QPoint(41, 20) << true << 0;
    QTest::newRow("network down") << 3 << QPoint(40, 20) << false << 0;
    QTest::newRow("listing users") << 2 << QPoint(40, 20) << true << 0;
}

void TestUserList::changeUserOnlyOnStillClick()
{
    QFETCH(int, mode);
    QFETCH(QPoint, release);
    QFETCH(bool, network);
    QFETCH(int, changed);
    SpeakerUsers users;
    KcUser* user = users.add(1001, "A school");
    KcUserItemWidget row(nullptr, 1.0);
    row.setUser(mode, "A", user, network);
    QSignalSpy spy(&row, &KcUserItemWidget::signalUserChanged);
    mouse(&row, QEvent::MouseButtonPress, QPoint(40, 20));
    mouse(&row, QEvent::MouseButtonRelease, release);
    QCOMPARE(spy.count(), changed);
    // The argument is read back and compared as IKcUser, the interface type the signal carries,
    // hence the cast of the concrete user.
    if (changed)
        QCOMPARE(spy.at(0).at(0).value<IKcUser*>(), static_cast<IKcUser*>(user));
}

void TestUserList::audioButtonToggles()
{
    SpeakerUsers users;
    KcUser* user = users.add(1001, "A school");
    // Audio is switched on before opening so that the row starts in the "on" state and the first
    // click mutes.
    user->muteAudio(false);
    auto list = openList(users, 2);
    KcUserItemWidget* row = KcUserListWidget::rowAt(list->mainList(), 0);
    QSignalSpy spy(row, &KcUserItemWidget::signalMuteAudio);
    QVERIFY(row->isAudioOn());
    row->audioButton()->click();
    QVERIFY(user->isAudioMuted());
    row->audioButton()->click();
    QVERIFY(!user->isAudioMuted());
    QCOMPARE(spy.count(), 2);
    // The signal's argument tells whether audio is on after the click, not whether it is muted:
    // false for the click that mutes, true for the one that unmutes.
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    // The engine user's own change reaches the row.
    user->muteAudio(true);
    QVERIFY(!row->isAudioOn());
}

void TestUserList::rowSignalsAfterCloseIgnored()
{
    SpeakerUsers users;
    KcUser* user = users.add(1001, "A school");
    users.add(1002, "B school");
    auto list = openList(users, 2);
    // A QPointer turns null when its object is deleted, which lets the test prove that the row
    // still exists after the list has closed.
    QPointer<KcUserItemWidget> row = KcUserListWidget::rowAt(list->mainList(), 0);
    QSignalSpy interactive(list.get(), &KcUserListWidget::signalUserInteractive);
    QSignalSpy closed(list.get(), &KcUserListWidget::signalClose);

    // One click asks for interaction and closes the list, one signal for each.
    row->interactiveButton()->click();
    QCOMPARE(interactive.count(), 1);
    QCOMPARE(closed.count(), 1);
    // The row lingers until the event loop deletes it; what it reports now is ignored.
    QVERIFY(row);
    // Two late reports follow, a direct call on the row and a status change of its user. Neither
    // may raise the counts above 1, or the window would act twice on one click.
    row->slotUserInteractive();
    user->setStatus(UserStatusOffline);
    // Queued deliveries get their chance before the counts are read again.
    QCoreApplication::processEvents();
    QCOMPARE(interactive.count(), 1);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(list->mainList()->count(), 0);
}

void TestUserList::dragScrollsBeyondThreshold_data()
{
    // Ten pixels are still taken as a click. From the eleventh on, the list moves by the whole
    // distance, 11, not by the one pixel above the limit.
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("scrolled");
    QTest::newRow("10 px") << 10 << 0;
    QTest::newRow("11 px") << 11 << 11;
}

void TestUserList::dragScrollsBeyondThreshold()
{
    QFETCH(int, dy);
    QFETCH(int, scrolled);
    SpeakerUsers users;
    // Thirty rows make the content taller than the view; otherwise the bar would have no range to
    // move in.
    for (int i = 0; i < 30; ++i)
        users.add(1001 + i, "School");
    auto list = openList(users, 2);
    list->show();
    QScrollBar* bar = list->mainList()->verticalScrollBar();
    // A maximum above 20 rules out that the bar's own limit cuts the expected 11.
    QVERIFY(bar->maximum() > 20);
    bar->setValue(0);
    KcUserItemWidget* row = KcUserListWidget::rowAt(list->mainList(), 0);
    // Press and move go to the row and not to the list, since the row lies under the pointer; it
    // has to pass the drag on. Moving down raises the bar's value.
    mouse(row, QEvent::MouseButtonPress, QPoint(100, 5));
    mouse(row, QEvent::MouseMove, QPoint(100, 5 + dy));
    QCOMPARE(bar->value(), scrolled);
}

void TestUserList::everyPictureIsBuilt_data()
{
    // Picture names are read from the source text itself, so a picture added to one of these files
    // is checked without touching the test.
    QTest::addColumn<QString>("source");
    // The user list's and the wall's pictures are all named in these.
    for (const char* file : {"kcuserlistconstants.h", "kcextendscreenconstants.h", "kcqualityicon.cpp"})
        QTest::newRow(file) << QStringLiteral(KC_SOURCE_DIR "/speaker_scenario/") + QLatin1String(file);
}

void TestUserList::everyPictureIsBuilt()
{
    QFETCH(QString, source);
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The capture is the path after "imageDir:/". A percent sign isn't in the character set, so
    // names with a %1 placeholder are passed over.
    const QRegularExpression picture(QStringLiteral("imageDir:/([A-Za-z0-9_/]+\\.png)"));
    int named = 0;
    for (auto it = picture.globalMatch(text); it.hasNext(); ++named) {
        const QString path = it.next().captured(1);
        QVERIFY2(QFileInfo::exists(QStringLiteral(KC_BIN_DIR "/Environment/images/") + path), qPrintable(path));
    }
    // Zero matches would let the loop succeed without checking anything, for instance after a
    // change of the prefix.
    QVERIFY(named > 0);
}

// QTEST_MAIN creates the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUserList)
#include "tst_userlist.moc"
