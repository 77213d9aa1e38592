// The hand-up bar: badge size and place by count and edge, drags held to the screen's band,
// flicks to the other edge and clicks only at the press point.
#include "classroomtestsupport.h"

#include <kcrightbar.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using ClassroomTest::mouseAt;

// Each test sets the scale itself before building its bar, so there is no init() and the order of
// the tests doesn't matter.
class TestRightBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ClassroomTest::useBuiltPictures();
    }

    // The badge grows with the number of digits but keeps its centre: on the left edge 40 + 12, 38
    // + 14 and 34 + 18 all give 52, and on the right 6 + 12, 4 + 14 and 0 + 18 all give 18. In a
    // bar 70 wide these two centres mirror each other.
    void badgeFollowsCountAndEdge_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width"); // design pixels
        QTest::addColumn<int>("x");
        struct Row { int count, width, leftX, rightX; };
        const Row rows[] = {{9, 24, 40, 6}, {10, 28, 38, 4}, {99, 28, 38, 4}, {100, 36, 34, 0}, {150, 36, 34, 0}};
        for (double scale : {0.8, 1.0, 2.0})
            for (bool left : {false, true})
                for (const Row& row : rows)
                    QTest::addRow("%g %s %d", scale, left ? "left" : "right", row.count)
                        << scale << left << row.count << row.width << (left ? row.leftX : row.rightX);
    }

    void badgeFollowsCountAndEdge()
    {
        QFETCH(double, scale);
        QFETCH(bool, left);
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, x);
        ClassroomTest::setScale(scale);
        KcRightBar bar;
        bar.initWidget();
        bar.moveToLeft(left);
        // Values are truncated after scaling: a count of 9 on the right edge at scale 0.8 gives x
        // 4 (from 4.8) and a width and height of 19 (from 19.2).
        const QRect expected(int(x * scale), 0, int(width * scale), int(24 * scale));

        bar.setHandupNumbers(count);
        QVERIFY(!bar.badge()->isHidden());
        QCOMPARE(bar.badge()->geometry(), expected);
        QCOMPARE(bar.badge()->text(), QString::number(count));

        // Zero hides the badge. The same count afterwards must bring it back with the same
        // geometry, so hiding may not lose the edge or the size.
        bar.setHandupNumbers(0);
        QVERIFY(bar.badge()->isHidden());
        bar.setHandupNumbers(count);
        QVERIFY(!bar.badge()->isHidden());
        QCOMPARE(bar.badge()->geometry(), expected);
    }

    // Both ends of the band are allowed, and one pixel beyond either is refused. A refused move
    // leaves the bar where it was; it is not pulled to the nearest end.
    void dragStaysInTheBand_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("fromLimit"); // target top relative to 0 (negative) or to the limit
        QTest::addColumn<bool>("moves");
        for (double scale : {0.8, 1.0, 2.0}) {
            QTest::addRow("%g above 0", scale) << scale << -1 << false;
            QTest::addRow("%g at 0", scale) << scale << 0 << true;
            QTest::addRow("%g at limit", scale) << scale << 1000 << true;
            QTest::addRow("%g below limit", scale) << scale << 1001 << false;
        }
    }

    void dragStaysInTheBand()
    {
        QFETCH(double, scale);
        QFETCH(int, fromLimit);
        QFETCH(bool, moves);
        ClassroomTest::setScale(scale);
        const QRect screen = QGuiApplication::screens().first()->geometry();
        // The lowest allowed top is 192 design pixels above the screen's bottom. On a screen 1080
        // high that is 696 at scale 2.0 and 926 at 0.8.
        const int limit = int(screen.height() - 192 * scale);
        // Turns the row's code into a real position: -1 and 0 stand for themselves, while 1000 is
        // the limit, so 1001 becomes limit + 1. The limit can't be in the table because it depends
        // on the screen.
        const int targetY = fromLimit < 0 ? -1 : fromLimit == 0 ? 0 : limit + fromLimit - 1000;
        KcRightBar bar;
        bar.initWidget();
        bar.resize(int(70 * scale), int(124 * scale));
        // The start lies at the right edge and inside the band, so a refused move is seen as the
        // bar still being at 50.
        const QPoint start(screen.width() - int(70 * scale), 50);
        bar.move(start);
        bar.show();
        const QPoint press(5, 5);
        const QPoint global = bar.mapToGlobal(press);
        mouseAt(&bar, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);

        // Adding the grip height of 5 puts the bar's top, not the cursor, at targetY. The 30
        // pixels to the left must have no effect.
        mouseAt(&bar, QEvent::MouseMove, QPoint(global.x() - 30, targetY + press.y()), Qt::LeftButton);

        // The bar keeps to its edge; only its height changes.
        QCOMPARE(bar.pos(), moves ? QPoint(start.x(), targetY) : start);
    }

    // From 100 pixels sideways a release is a flick, and only a release on the press point is a
    // click. Between 1 and 99 it is neither, so no row expects both signals.
    void releaseFlicksOrClicks_data()
    {
        QTest::addColumn<QPoint>("away"); // release point relative to the press point
        QTest::addColumn<QString>("flick");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("in place") << QPoint(0, 0) << QString() << true;
        QTest::newRow("1 px away") << QPoint(1, 0) << QString() << false;
        QTest::newRow("99 right") << QPoint(99, 0) << QString() << false;
        QTest::newRow("100 right") << QPoint(100, 0) << QStringLiteral("RIGHT") << false;
        QTest::newRow("99 left") << QPoint(-99, 3) << QString() << false;
        QTest::newRow("100 left") << QPoint(-100, 3) << QStringLiteral("LEFT") << false;
    }

    void releaseFlicksOrClicks()
    {
        QFETCH(QPoint, away);
        QFETCH(QString, flick);
        QFETCH(bool, clicks);
        ClassroomTest::setScale(1.0);
        KcRightBar bar;
        bar.initWidget();
        bar.resize(70, 124);
        bar.move(300, 100);
        bar.show();
        QSignalSpy flicks(&bar, &KcRightBar::signalRightBtnPos);
        QSignalSpy clicked(&bar, &KcRightBar::sigRightBtnClicked);
        const QPoint press = bar.mapToGlobal(QPoint(20, 20));

        // No move is sent between press and release, so the bar stays put and the release point
        // alone decides the outcome.
        mouseAt(&bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        mouseAt(&bar, QEvent::MouseButtonRelease, press + away, Qt::NoButton, Qt::LeftButton);

        QCOMPARE(flicks.count(), flick.isEmpty() ? 0 : 1);
        // first() needs a list that is not empty, so the direction is read only in rows that
        // expect a flick.
        if (!flick.isEmpty())
            QCOMPARE(flicks.first().at(0).toString(), flick);
        QCOMPARE(clicked.count(), clicks ? 1 : 0);
    }

    // A click is judged by where the button is released, not by the path: dragging 40 pixels down
    // and back to the press point still counts as one.
    void clickAfterDraggingBack()
    {
        ClassroomTest::setScale(1.0);
        KcRightBar bar;
        bar.initWidget();
        bar.resize(70, 124);
        bar.move(QGuiApplication::screens().first()->geometry().width() - 70, 100); // at the right edge
        bar.show();
        QSignalSpy clicked(&bar, &KcRightBar::sigRightBtnClicked);
        const QPoint local(20, 20);
        const QPoint press = bar.mapToGlobal(local);

        mouseAt(&bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        mouseAt(&bar, QEvent::MouseMove, press + QPoint(0, 40), Qt::LeftButton);
        // Proves that the bar really was dragged, from 100 to 140, so the click at the end is not
        // that of a bar that never moved.
        QCOMPARE(bar.y(), 140);
        mouseAt(&bar, QEvent::MouseMove, press, Qt::LeftButton);
        // The bar returns exactly to its start, so press and release agree both on the screen and
        // within the bar.
        QCOMPARE(bar.y(), 100);
        mouseAt(&bar, QEvent::MouseButtonRelease, press, Qt::NoButton, Qt::LeftButton);

        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(TestRightBar)
#include "tst_rightbar.moc"
