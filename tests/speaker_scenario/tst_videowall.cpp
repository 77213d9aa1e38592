/*
 * Checks the wall of four thumbnails that is created for a second screen: its scale and position,
 * which user gets which tile, the big tile during an interaction, and the icons that follow a
 * user's state. Most tests get their wall from wallOn, which installs a made-up pair of screens as
 * the shared KcScreenLayout instance. cleanup takes that instance away after each run, and
 * wallLandsOnSecondScreen relies on this, since it works with the screens Qt reports. Users are
 * then added to the wall and the tiles are read back through tileUids and the tile accessors.
 */
#include "kcfixedscreenlayout.h"
#include "speakerusers.h"

#include <kcbasevideowidget.h>
#include <kcextendscreenthumbnail.h>
#include <kcextendscreenthumbnailwidget.h>
#include <kcnetworkanomaly.h>
#include <kcqtscreenlayout.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {
std::unique_ptr<KcExtendScreenThumbnail> wallOn(const QRect& second)
{
    // The static pointer keeps the layout alive after the return, for as long as the wall may ask
    // for it. The next call deletes it, so a test should call this once and drop its wall before
    // another test calls it.
    static KcFixedScreenLayout* screens = nullptr;
    delete screens;
    screens = new KcFixedScreenLayout({QRect(0, 0, 1920, 1080), second});
    KcScreenLayout::setInstance(screens);
    return std::unique_ptr<KcExtendScreenThumbnail>(KcExtendScreenThumbnail::createForSecondScreen());
}

QList<int> tileUids(const KcExtendScreenThumbnail& wall)
{
    // Tiles come in index order, with 0 for a tile that has no user.
    QList<int> uids;
    for (KcExtendScreenThumbnailWidget* tile : wall.tiles)
        uids << (tile->getIKcUser() ? tile->getIKcUser()->getUid() : 0);
    return uids;
}
} // namespace

class TestVideoWall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void scaleFromSecondScreen_data();
    void scaleFromSecondScreen();
    void noWallOnOneScreen();
    void tilesFillTheSecondScreen();
    void wallLandsOnSecondScreen();
    void placement();
    void bigTileInAndOutKeepsGrid();
    void networkChangeReachesTileZeroOnly();
    void qualityIcon_data();
    void qualityIcon();
    void changeUser();
};

void TestVideoWall::initTestCase()
{
    // Style sheets name pictures with the "imageDir:" prefix, which Qt resolves through this
    // search path. It is set once, before the first test builds a wall.
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
}

void TestVideoWall::cleanup()
{
    // Runs after each test and each table row. It also drops the pointer to the layout that
    // noWallOnOneScreen keeps on its own stack.
    KcScreenLayout::setInstance(nullptr);
}

void TestVideoWall::scaleFromSecondScreen_data()
{
    // The scale isn't simply width / 1920: that would give 0.71 for 1366, where 0.8 is expected.
    // One pixel more already gives 1.0, so 1366 is the last width of the small step, while 3840 /
    // 1920 gives 2.0.
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::newRow("3840") << 3840 << 2.0;
    QTest::newRow("1366") << 1366 << 0.8;
    QTest::newRow("1367") << 1367 << 1.0;
}

void TestVideoWall::scaleFromSecondScreen()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    auto wall = wallOn(QRect(1920, 0, width, 1080));
    QVERIFY(wall);
    // The scale is published as a property of the application object, so it outlives the wall and
    // is overwritten by the next one.
    QCOMPARE(qApp->property("extendScreenScale").toDouble(), scale);
    QCOMPARE(wall->size(), QSize(width, 1080));
    QCOMPARE(wall->pos(), QPoint(1920, 0));
}

void TestVideoWall::noWallOnOneScreen()
{
    KcFixedScreenLayout one({QRect(0, 0, 1920, 1080)});
    KcScreenLayout::setInstance(&one);
    // With a single screen the factory returns null, which its callers have to expect.
    QVERIFY(!KcExtendScreenThumbnail::createForSecondScreen());
}

void TestVideoWall::tilesFillTheSecondScreen()
{
    auto wall = wallOn(QRect(1920, 0, 1920, 1080));
    QCOMPARE(wall->tiles.size(), 4);
    // The grid leaves 274 px of the width and 90 px of the height to the space around the tiles:
    // (1920 - 274) / 2 = 823 and (1080 - 90) / 2 = 495.
    for (KcExtendScreenThumbnailWidget* tile : wall->tiles)
        QCOMPARE(tile->size(), QSize(823, 495));
}

void TestVideoWall::wallLandsOnSecondScreen()
{
    // Qt's own screens: the two-screen display puts screen 1 beside screen 0.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    // No layout is installed here, so the factory sees the screens of the platform; the test needs
    // a display with two of them.
    std::unique_ptr<KcExtendScreenThumbnail> wall(KcExtendScreenThumbnail::createForSecondScreen());
    QVERIFY(wall);
    QCOMPARE(qApp->property("extendScreenScale").toDouble(), 0.8);
    wall->show();
    // The window's final frame is known only once it has been shown, so the geometry is read after
    // the wait.
    QVERIFY(QTest::qWaitForWindowExposed(wall.get()));
    QCOMPARE(wall->frameGeometry(), QRect(1920, 0, 1366, 768));
    QCOMPARE(QGuiApplication::screenAt(wall->geometry().center()), QGuiApplication::screens().at(1));
    // The spacing shrinks with the scale: 274 * 0.8 is 219 after truncation and 90 * 0.8 is 72,
    // which makes tiles of 573 by 348.
    QCOMPARE(wall->tiles.at(3)->size(), QSize((1366 - 219) / 2, (768 - 72) / 2));
}

void TestVideoWall::placement()
{
    auto wall = wallOn(QRect(1920, 0, 1920, 1080));
    SpeakerUsers users;
    QList<KcUser*> listeners;
    for (int i = 0; i < 5; ++i)
        listeners << users.add(1001 + i, "School");
    wall->addUser(listeners.at(0));
    // Adding a user who already has a tile must not take a second one.
    wall->addUser(listeners.at(0));
    for (int i = 1; i < 5; ++i)
        wall->addUser(listeners.at(i));
    // Listeners fill tiles 1 to 3 in order of arrival. 1004 and 1005 find no room and are left
    // out, and tile 0 stays empty although it is free.
    QCOMPARE(tileUids(*wall), (QList<int>{0, 1001, 1002, 1003}));
    // isHidden reads the widget's own flag. The wall isn't shown in this test, so isVisible would
    // be false for every icon.
    QVERIFY(wall->tiles.at(0)->signalIcon()->isHidden());

    // This user goes to tile 0 even though the listeners' tiles are full. That tile shows the
    // signal icon but no audio icon.
    KcUser* speaker = users.add(1000, "Speaker school", "Room", "Teacher", 0);
    wall->addUser(speaker);
    QCOMPARE(tileUids(*wall), (QList<int>{1000, 1001, 1002, 1003}));
    QVERIFY(!wall->tiles.at(0)->signalIcon()->isHidden());
    QVERIFY(wall->tiles.at(0)->audioIcon()->isHidden());
    QVERIFY(!wall->tiles.at(1)->audioIcon()->isHidden());
    QCOMPARE(wall->tiles.at(1)->schoolLabel()->text(), QStringLiteral("School - Room"));

    // Clearing empties tile 0 as well and hides labels and icons, but the four tiles themselves
    // remain for the next users.
    wall->clearUsers();
    QCOMPARE(tileUids(*wall), (QList<int>{0, 0, 0, 0}));
    QVERIFY(wall->tiles.at(1)->audioIcon()->isHidden());
    QVERIFY(wall->tiles.at(1)->schoolLabel()->isHidden());
}

void TestVideoWall::bigTileInAndOutKeepsGrid()
{
    auto wall = wallOn(QRect(1920, 0, 1920, 1080));
    SpeakerUsers users;
    KcUser* a = users.add(1001, "A school");
    KcUser* b = users.add(1002, "B school");
    wall->addUser(a);
    wall->addUser(b);
    a->setHandup(true);
    QVERIFY(!wall->tiles.at(1)->handupIcon()->isHidden());

    wall->startInteractive(b);
    QVERIFY(wall->bigTile());
    QCOMPARE(wall->bigTile()->getIKcUser(), static_cast<IKcUser*>(b));
    QVERIFY(wall->tileContainer()->isHidden());
    // The icon itself has to be hidden; a hidden container alone would not make isHidden true for
    // it.
    QVERIFY(wall->tiles.at(1)->handupIcon()->isHidden());
    // A second start keeps the big tile's classroom.
    wall->startInteractive(a);
    QCOMPARE(wall->bigTile()->getIKcUser(), static_cast<IKcUser*>(b));

    // The big tile shows b, yet ending with a closes it: the argument need not match the user on
    // display.
    wall->endInteractive(a);
    QVERIFY(!wall->bigTile());
    QVERIFY(!wall->tileContainer()->isHidden());
    QCOMPARE(tileUids(*wall), (QList<int>{0, 1001, 1002, 0}));
    // The grid must come back unchanged, with the same users, sizes and parent as before the
    // interaction.
    for (KcExtendScreenThumbnailWidget* tile : wall->tiles) {
        QCOMPARE(tile->size(), QSize(823, 495));
        QCOMPARE(tile->parentWidget(), wall->tileContainer());
    }
}

void TestVideoWall::networkChangeReachesTileZeroOnly()
{
    auto wall = wallOn(QRect(1920, 0, 1920, 1080));
    // The wall has to remember this state, because the big tile further down is created later and
    // must start with the error page.
    wall->setNetworkState(false);
    QVERIFY(!wall->tiles.at(0)->videoWidget()->networkErrorPage()->isHidden());
    for (int i = 1; i < 4; ++i)
        QVERIFY(wall->tiles.at(i)->videoWidget()->networkErrorPage()->isHidden());
    // A big tile built while offline starts offline.
    SpeakerUsers users;
    wall->startInteractive(users.add(1001, "A school"));
    QVERIFY(!wall->bigTile()->videoWidget()->networkErrorPage()->isHidden());
}

void TestVideoWall::qualityIcon_data()
{
    QTest::addColumn<int>("tx");
    QTest::addColumn<int>("rx");
    QTest::addColumn<int>("picture");
    for (int level = 0; level <= 6; ++level) {
        // Indexed by level: 0 and 1 share picture 4, 2 and 3 share picture 3, then 4, 5 and 6 lead
        // down to 2, 1 and 0.
        static const int pictures[] = {4, 4, 3, 3, 2, 1, 0};
        QTest::addRow("level %d", level) << level << level << pictures[level];
    }
    // Levels outside 0 to 6 fall back to picture 3.
    QTest::newRow("7") << 7 << 7 << 3;
    QTest::newRow("-1") << -1 << -1 << 3;
    // The two directions are averaged with integer division: (5 + 6) / 2 is 5, hence picture 1,
    // where rounding up would give picture 0. Likewise (1 + 2) / 2 is 1.
    QTest::newRow("(5,6) mean 5") << 5 << 6 << 1;
    QTest::newRow("(1,2) mean 1") << 1 << 2 << 4;
}

void TestVideoWall::qualityIcon()
{
    QFETCH(int, tx);
    QFETCH(int, rx);
    QFETCH(int, picture);
    auto wall = wallOn(QRect(1920, 0, 1920, 1080));
    SpeakerUsers users;
    KcUser* user = users.add(1001, "A school");
    wall->addUser(user);
    // The quality changes after the user was placed, so the icon is updated through the user's
    // change and not while the tile is being filled.
    user->setNetworkQuality(NetworkQuality{tx, rx});
    QVERIFY(wall->tiles.at(1)->signalIcon()->styleSheet().contains(
        QStringLiteral("image:url(imageDir:/ID_LISTENER_SIGNAL_%1.png)").arg(picture)));
}

void TestVideoWall::changeUser()
{
    auto wall = wallOn(QRect(1920, 0, 1920, 1080));
    SpeakerUsers users;
    KcUser* before = users.add(1001, "A school");
    KcUser* after = users.add(1002, "B school");
    wall->addUser(before);
    // A null on either side leaves the tiles as they were.
    wall->changeUser(before, nullptr);
    wall->changeUser(nullptr, after);
    QCOMPARE(tileUids(*wall), (QList<int>{0, 1001, 0, 0}));

    // Both states are set before the swap, so the tile must read them from the new user and can't
    // wait for a signal.
    after->muteAudio(false);
    after->setHandup(true);
    wall->changeUser(before, after);
    QCOMPARE(tileUids(*wall), (QList<int>{0, 1002, 0, 0}));
    KcExtendScreenThumbnailWidget* tile = wall->tiles.at(1);
    QVERIFY(tile->audioIcon()->styleSheet().contains("ID_AUDIO_OPENED"));
    QVERIFY(!tile->handupIcon()->isHidden());
    // The old classroom's signals no longer reach the tile.
    before->setHandup(false);
    QVERIFY(!tile->handupIcon()->isHidden());
    after->setHandup(false);
    QVERIFY(tile->handupIcon()->isHidden());
}

QTEST_MAIN(TestVideoWall)
#include "tst_videowall.moc"
