// The listener tool bar and its tool button: click or drag by the press distance, the disabled
// and touch-board looks, the display modes, the hide delay held off by a raised hand, and the
// move area's edges.
#include "classroomtestsupport.h"

#include <kclistenertoolbarwidget.h>
#include <kctoolbutton.h>

#include <QSignalSpy>
#include <QtTest>

using ClassroomTest::mouseAt;
using ClassroomTest::showsPicture;
using kcfacet::KcToolButton;

namespace {

// The hand button's four looks. Tests tell its state by comparing the icon with one of these.
const QString kHandNormal = QStringLiteral("imageDir:/toolbar/ID_TOOLBAR_HAND_NORMAL.png");
const QString kHandHover = QStringLiteral("imageDir:/toolbar/ID_TOOLBAR_HAND_HOVER.png");
const QString kHandDisable = QStringLiteral("imageDir:/toolbar/ID_TOOLBAR_HAND_DISABLE.png");
const QString kHandSelect = QStringLiteral("imageDir:/toolbar/ID_TOOLBAR_HAND_SELECT.png");

// A press on the button, one move by the offset, and the release there.
void pressMoveRelease(QWidget* button, const QPoint& offset)
{
    // The global point is taken once, before the press. The button travels with the bar during a
    // drag, so mapping it again later would shift the cursor path.
    const QPoint press = button->mapToGlobal(QPoint(5, 5));
    mouseAt(button, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    mouseAt(button, QEvent::MouseMove, press + offset, Qt::LeftButton);
    // The last two arguments are the buttons still held and the button that changed. On release
    // none is held any more, while the left one is still named as the cause.
    mouseAt(button, QEvent::MouseButtonRelease, press + offset, Qt::NoButton, Qt::LeftButton);
}

// This includes a move event of zero length, so a move alone must not turn a press into a drag.
void click(QWidget* button)
{
    pressMoveRelease(button, QPoint());
}

void sendPlain(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestListenerToolBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ClassroomTest::useBuiltPictures();
    }

    // Both values outlive a single test: the property sits on the application object and the scale
    // is shared. Without this reset a touch-board row or a 2.0 row would affect the tests after
    // it.
    void init()
    {
        qApp->setProperty("isRunScreen", false);
        ClassroomTest::setScale(1.0);
    }

    // The limit is 10 real pixels at every scale, and 11 starts a drag. Each axis is judged by
    // itself: (-3, 10) is still a click though its parts add up to 13, and (4, -11) drags because
    // of its height alone.
    void pressDistanceDecidesClickOrDrag_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("drags");
        for (double scale : {0.8, 1.0, 2.0}) {
            const QByteArray s = QByteArray::number(scale);
            QTest::newRow(s + " right 10") << scale << QPoint(10, 0) << false;
            QTest::newRow(s + " down 10") << scale << QPoint(-3, 10) << false;
            QTest::newRow(s + " right 11") << scale << QPoint(11, 0) << true;
            QTest::newRow(s + " up 11") << scale << QPoint(4, -11) << true;
        }
    }

    void pressDistanceDecidesClickOrDrag()
    {
        QFETCH(double, scale);
        QFETCH(QPoint, offset);
        QFETCH(bool, drags);
        ClassroomTest::setScale(scale);
        KcListenerToolBarWidget bar;
        bar.setWindowFlags(Qt::FramelessWindowHint); // its position is then its global position
        // The area leaves ample room around (400, 300), so the edge limit can't alter the small
        // offsets tested here.
        bar.setMoveArea(1600, 1000);
        bar.move(400, 300);
        bar.show();
        QSignalSpy exits(&bar, &KcListenerToolBarWidget::signalUserExit);
        const QPoint start = bar.pos();

        pressMoveRelease(bar.exitButton(), offset);

        // A release that ends a drag must not count as a click, or moving the bar by its exit
        // button would leave the class.
        QCOMPARE(exits.count(), drags ? 0 : 1);
        // A drag follows the cursor from where it was grabbed, without a jump.
        QCOMPARE(bar.pos(), drags ? start + offset : start);
    }

    void disabledHandEmitsNothing()
    {
        KcListenerToolBarWidget bar;
        QSignalSpy hands(&bar, &KcListenerToolBarWidget::signalUserHandUp);
        // This mode disables the hand button; the click must then neither emit a signal nor change
        // the disabled picture.
        bar.setDisplayMode(KcListenerToolBarWidget::CoursePage);
        click(bar.handUpButton());
        QCOMPARE(hands.count(), 0);
        QVERIFY(showsPicture(bar.handUpButton()->iconLabel(), kHandDisable));
    }

    void touchBoardKeepsPictures_data()
    {
        QTest::addColumn<bool>("runScreen");
        QTest::addColumn<QString>("hovered");
        QTest::newRow("mouse") << false << kHandHover;
        QTest::newRow("touch board") << true << kHandNormal;
    }

    // On a touch board, entering the button leaves the normal picture in place, while with a mouse
    // it changes to the hover one. A press then changes neither.
    void touchBoardKeepsPictures()
    {
        QFETCH(bool, runScreen);
        QFETCH(QString, hovered);
        // Set before the bar is built, so the button meets the right value whether it reads it
        // when created or on each event.
        qApp->setProperty("isRunScreen", runScreen);
        KcListenerToolBarWidget bar;
        KcToolButton* hand = bar.handUpButton();

        sendPlain(hand, QEvent::Enter);
        QVERIFY(showsPicture(hand->iconLabel(), hovered));
        const QPoint at = hand->mapToGlobal(QPoint(5, 5));
        mouseAt(hand, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(showsPicture(hand->iconLabel(), hovered));
    }

    // Modes 2 and 4 enable the hand, 0, 1, 3 and 5 disable it, and 7 leaves it as it was. That
    // last case is why each mode runs from both starting states.
    void displayModeEnablesHand_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabledAfter");
        for (bool before : {false, true}) {
            const QByteArray from = before ? "enabled, mode " : "disabled, mode ";
            for (int mode : {0, 1, 2, 3, 4, 5, 7}) {
                const bool after = mode == 7 ? before : (mode == 2 || mode == 4);
                QTest::newRow(from + QByteArray::number(mode)) << before << mode << after;
            }
        }
    }

    void displayModeEnablesHand()
    {
        QFETCH(bool, enabledBefore);
        QFETCH(int, mode);
        QFETCH(bool, enabledAfter);
        KcListenerToolBarWidget bar;
        QSignalSpy hands(&bar, &KcListenerToolBarWidget::signalUserHandUp);
        // Puts the hand into the row's starting state, and must come before the mode, which may
        // override it.
        bar.resetInitStatus(enabledBefore);

        bar.setDisplayMode(KcListenerToolBarWidget::DisplayMode(mode));

        QVERIFY(showsPicture(bar.handUpButton()->iconLabel(), enabledAfter ? kHandNormal : kHandDisable));
        // The picture alone doesn't prove the state, so a click checks it too: only an enabled
        // hand emits.
        click(bar.handUpButton());
        QCOMPARE(hands.count(), enabledAfter ? 1 : 0);
    }

    // While the hand is up the hide delay must not close the bar, or the user could not lower the
    // hand again. Lowering it lets the bar hide by itself.
    void raisedHandHoldsTheBar()
    {
        KcListenerToolBarWidget bar;
        bar.setHideDelay(100);
        bar.setToolBarVisible(true);
        QSignalSpy hands(&bar, &KcListenerToolBarWidget::signalUserHandUp);
        QSignalSpy hidden(&bar, &KcListenerToolBarWidget::signalToolBarHide);

        click(bar.handUpButton());
        // takeFirst() also removes the signal, so after the second click the first entry is the
        // new one.
        QCOMPARE(hands.takeFirst().at(0).toBool(), true);
        QVERIFY(showsPicture(bar.handUpButton()->iconLabel(), kHandSelect));
        // Four times the 100 ms delay, so a hide that was not held off would have happened by now.
        QTest::qWait(400);
        QVERIFY(bar.isVisible());
        QCOMPARE(hidden.count(), 0);

        click(bar.handUpButton());
        QCOMPARE(hands.takeFirst().at(0).toBool(), false);
        QVERIFY(showsPicture(bar.handUpButton()->iconLabel(), kHandNormal));
        // The bar hides from a timer, so this keeps the event loop running and checks again until
        // the signal comes or the time limit ends.
        QTRY_COMPARE(hidden.count(), 1);
        QVERIFY(!bar.isVisible());
    }

    void dragStopsAtMoveArea_data()
    {
        QTest::addColumn<QPoint>("cursorShift");
        QTest::addColumn<QPoint>("expected"); // -1: that edge of the area
        QTest::newRow("inside") << QPoint(30, 20) << QPoint(130, 120);
        QTest::newRow("past right and bottom") << QPoint(5000, 5000) << QPoint(-1, -1);
        QTest::newRow("past left and top") << QPoint(-5000, -5000) << QPoint(0, 0);
        // Each axis is limited by itself: x stops at the right edge while y, with no shift, stays
        // at 100.
        QTest::newRow("past right only") << QPoint(5000, 0) << QPoint(-1, 100);
    }

    void dragStopsAtMoveArea()
    {
        QFETCH(QPoint, cursorShift);
        QFETCH(QPoint, expected);
        const QSize area(800, 500);
        KcListenerToolBarWidget bar;
        bar.setWindowFlags(Qt::FramelessWindowHint);
        bar.setMoveArea(area.width(), area.height());
        bar.move(100, 100);
        bar.show();
        // This point is on the bar itself, near its corner, so the bar handles the drag without a
        // button in between.
        const QPoint press = bar.mapToGlobal(QPoint(2, 2));

        mouseAt(&bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        mouseAt(&bar, QEvent::MouseMove, press + cursorShift, Qt::LeftButton);
        mouseAt(&bar, QEvent::MouseButtonRelease, press + cursorShift, Qt::NoButton, Qt::LeftButton);

        // The furthest allowed top left corner. It depends on the bar's own size, which the data
        // table can't know, hence the -1 marks there.
        const QPoint edge(area.width() - bar.width(), area.height() - bar.height());
        QCOMPARE(bar.pos(), QPoint(expected.x() < 0 ? edge.x() : expected.x(), expected.y() < 0 ? edge.y() : expected.y()));
    }
};

QTEST_MAIN(TestListenerToolBar)
#include "tst_listenertoolbar.moc"
