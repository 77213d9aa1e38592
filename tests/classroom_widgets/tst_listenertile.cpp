// The listener video tile: minimise and restore inside the move area, the audio button's wish
// kept across them, the school label, and the buttons that need a user or card data.
#include "classroomtestsupport.h"

#include <kclistenerwidget.h>
#include <kcuserinfowidget.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ClassroomTest::FakeUser;

namespace {

// A tile as the listener window makes it: a child of a screen-sized window, sized, then built.
std::unique_ptr<QWidget> makeWindow(double scale, KcListenerWidget** tile)
{
    // The scale comes first because the tile is built from it. The returned window owns the tile
    // as its parent, so the pointer written to *tile is valid only while the caller keeps the
    // window.
    ClassroomTest::setScale(scale);
    auto window = std::make_unique<QWidget>();
    window->resize(1600, 1000);
    *tile = new KcListenerWidget(window.get());
    (*tile)->setFixedSize(int(640 * scale), int(360 * scale));
    (*tile)->initWidget();
    return window;
}

} // namespace

// There is no init() here: each test builds its tile through makeWindow(), which sets the scale,
// so no test depends on the scale left by another.
class TestListenerTile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ClassroomTest::useBuiltPictures();
    }

    // Each scale is run twice: once with the minimised strip in the area's corner, where the
    // restored tile would not fit, and once near the top left, where it does.
    void restoreKeepsTileInArea_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("inCorner");
        for (double scale : {0.8, 1.0, 2.0}) {
            QTest::addRow("%g lower right corner", scale) << scale << true;
            QTest::addRow("%g fits", scale) << scale << false;
        }
    }

    void restoreKeepsTileInArea()
    {
        QFETCH(double, scale);
        QFETCH(bool, inCorner);
        KcListenerWidget* tile = nullptr;
        auto window = makeWindow(scale, &tile);
        const QSize area(int(1000 * scale), int(700 * scale));
        tile->setMoveArea(area.width(), area.height());
        window->show();

        tile->minButton()->click();
        // Minimising leaves a strip of 320 by 24 design pixels; at scale 0.8 that is 256 by 19, as
        // 19.2 is truncated.
        QCOMPARE(tile->size(), QSize(int(320 * scale), int(24 * scale)));
        // In the corner case the strip touches the area's right and bottom edges: at scale 1.0 it
        // goes to (680, 676) in an area of 1000 by 700.
        const QPoint strip = inCorner ? QPoint(area.width() - tile->width(), area.height() - tile->height())
                                      : QPoint(int(40 * scale), int(30 * scale));
        tile->move(strip);
        tile->restoreButton()->click();

        QCOMPARE(tile->size(), QSize(int(640 * scale), int(360 * scale)));
        // The corner is worked out again with the restored size, so at scale 1.0 the tile must
        // have moved back from (680, 676) to (360, 340). A strip that leaves enough room keeps its
        // position.
        QCOMPARE(tile->pos(), inCorner ? QPoint(area.width() - tile->width(), area.height() - tile->height()) : strip);
    }

    void audioButtonStaysHidden()
    {
        KcListenerWidget* tile = nullptr;
        auto window = makeWindow(1.0, &tile);
        tile->setMoveArea(1600, 1000);
        window->show();

        // The wish to hide the button is given before minimising and must outlast both size
        // changes, though restoring brings other buttons back.
        tile->setAudioBtnVisible(false);
        tile->minButton()->click();
        tile->restoreButton()->click();

        QVERIFY(tile->audioButton()->isHidden());
        // Shows that the restore did bring the normal buttons back, so the hidden audio button is
        // not just the result of a restore that did nothing.
        QVERIFY(!tile->minButton()->isHidden());
    }

    // The label joins school and room with " - ", leaves the separator out when there is no room,
    // and falls back to a placeholder when both are empty.
    void schoolLabel_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("label"); // before eliding
        QTest::newRow("school and room") << 1.0 << "North School" << "Room 3" << "North School - Room 3";
        QTest::newRow("school only") << 1.0 << "North School" << "" << "North School";
        QTest::newRow("neither") << 1.0 << "" << "" << "ID_SCHOOL_UNKNOWN";
        const QString longSchool = QStringLiteral("The Very Long Name Of A Remote Mountain Village School");
        for (double scale : {0.8, 1.0, 2.0})
            QTest::addRow("%g long", scale) << scale << longSchool << "Room 12" << longSchool + " - Room 12";
    }

    void schoolLabel()
    {
        QFETCH(double, scale);
        QFETCH(QString, school);
        QFETCH(QString, room);
        QFETCH(QString, label);
        // The user is declared before the window and so is destroyed after it; the tile never
        // outlives the user it points to.
        FakeUser user({{"defaultSchoolName", school}, {"defaultClassRoomName", room}});
        KcListenerWidget* tile = nullptr;
        auto window = makeWindow(scale, &tile);

        tile->setIKcUser(&user);

        // The label gets 196 design pixels, so 156, 196 or 392 real ones at the three scales.
        // elidedText() returns a text that fits unchanged, which lets short and long names share
        // this check.
        const QString elided =
            QFontMetrics(QApplication::font()).elidedText(label, Qt::ElideRight, int(196 * scale));
        QCOMPARE(tile->schoolButton()->text(), elided);
        QCOMPARE(tile->getIKcUser(), &user);
    }

    // The audio button asks for a swap only when there is a user to swap to: the click before
    // setIKcUser() is silent, the one after it emits that user.
    void swapNeedsUser()
    {
        FakeUser user({{"defaultSchoolName", "North School"}});
        KcListenerWidget* tile = nullptr;
        auto window = makeWindow(1.0, &tile);
        QSignalSpy swaps(tile, &KcListenerWidget::signalSwapVideoStream);

        tile->audioButton()->click();
        QCOMPARE(swaps.count(), 0);

        tile->setIKcUser(&user);
        tile->audioButton()->click();
        QCOMPARE(swaps.count(), 1);
        // The cast gives both sides the same pointer type, as the signal carries the interface
        // pointer and not a FakeUser.
        QCOMPARE(swaps.first().at(0).value<IKcUser*>(), static_cast<IKcUser*>(&user));
    }

    void schoolButtonNeedsCardData_data()
    {
        QTest::addColumn<QString>("realname"); // empty: no user at all
        QTest::addColumn<bool>("showsCard");
        QTest::newRow("no user") << QString() << false;
        QTest::newRow("user with a name") << QStringLiteral("Li Lei") << true;
    }

    void schoolButtonNeedsCardData()
    {
        QFETCH(QString, realname);
        QFETCH(bool, showsCard);
        // The object exists in both rows, but the tile is given it only when the name is not
        // empty; otherwise the tile has no user at all.
        FakeUser user({{"realname", realname}});
        KcListenerWidget* tile = nullptr;
        auto window = makeWindow(1.0, &tile);
        if (!realname.isEmpty())
            tile->setIKcUser(&user);

        tile->schoolButton()->click();

        // Card and button change places, so exactly one of them is hidden in either row.
        // isHidden() reads the widget's own state, which is why this works although the window is
        // never shown.
        QCOMPARE(tile->schoolButton()->isHidden(), showsCard);
        QCOMPARE(tile->userCard()->isHidden(), !showsCard);
    }
};

QTEST_MAIN(TestListenerTile)
#include "tst_listenertile.moc"
