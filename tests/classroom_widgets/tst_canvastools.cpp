/*
 * Checks the canvas geometry, the two tool bars, the pen box and the save notice on their own,
 * without a whiteboard window around them. QtTest runs each function that has a _data partner once
 * per row, and QFETCH reads that row's columns. The widgets are driven by mouse events or direct
 * calls, and the outcome is read from sizes, positions, style sheets and the writes kept by a
 * RecordingAction. Expected values are written out as literals instead of being computed, so a
 * changed rule shows up as a failing row.
 */
#include "canvastestsupport.h"
#include "classroomtestsupport.h"

#include <kccanvasgeometry.h>
#include <kcnetcanvastoolbarwidget.h>
#include <kcpenboxwidget.h>
#include <kcpenpushbutton.h>
#include <kcsavecanvaswidget.h>
#include <kctoolbutton.h>
#include <kcvisualizercanvastoolbarwidget.h>

#include <QPushButton>
#include <QtTest>

using CanvasTest::RecordingAction;

// The canvas geometry on any screen, the canvas tool bars and the pen box, offscreen.
class TstCanvasTools : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before the first test, so the imageDir search path is set before a widget
    // is built.
    void initTestCase() { ClassroomTest::useBuiltPictures(); }
    void geometry_data();
    void geometry();
    void toolBarExit_data();
    void toolBarExit();
    void selectTool_data();
    void selectTool();
    void dragStaysInside_data();
    void dragStaysInside();
    void penChoices_data();
    void penChoices();
    void noticeRestartsItsTime();
};

void TstCanvasTools::geometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QSize>("canvas");
    // The width of one side bar and the height of the top bar, which are also the canvas's x and y
    // on the screen.
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("top");
    // The ratio handed to a teacher is not used: 4:3 is given here and 16:9 expected, because the
    // screen's shape decides. The next row is the reverse case.
    QTest::newRow("teacher 1920x1080") << QSize(1920, 1080) << true << "4:3" << "16:9" << QSize(1920, 1080) << 0 << 0;
    QTest::newRow("teacher 1024x768") << QSize(1024, 768) << true << "16:9" << "4:3" << QSize(1024, 768) << 0 << 0;
    // The width limits: 1920 * 9 / 16 = 1080, and the 120 rows left over are split into 60 above
    // and 60 below.
    QTest::newRow("teacher 1920x1200") << QSize(1920, 1200) << true << "" << "16:9" << QSize(1920, 1080) << 0 << 60;
    // The height limits: 1080 * 16 / 9 = 1920, and the 640 columns left over give 320 on each
    // side.
    QTest::newRow("teacher 2560x1080") << QSize(2560, 1080) << true << "" << "16:9" << QSize(1920, 1080) << 320 << 0;
    // A listener gets the given ratio even on a screen of another shape: 1080 * 4 / 3 = 1440, and
    // (1920 - 1440) / 2 = 240.
    QTest::newRow("listener 4:3 on 1920x1080") << QSize(1920, 1080) << false << "4:3" << "4:3" << QSize(1440, 1080)
                                               << 240 << 0;
    // Without a ratio the canvas is sized as 16:9, yet ratio() stays empty.
    QTest::newRow("listener without ratio") << QSize(1920, 1200) << false << "" << "" << QSize(1920, 1080) << 0 << 60;
    QTest::newRow("listener 16:9 fitted") << QSize(2560, 1080) << false << "16:9" << "16:9" << QSize(1920, 1080)
                                          << 320 << 0;
    // The width limits here: 1280 * 3 / 4 = 960, and (1024 - 960) / 2 = 32.
    QTest::newRow("listener 4:3 fitted") << QSize(1280, 1024) << false << "4:3" << "4:3" << QSize(1280, 960) << 0
                                         << 32;
    // 1024 * 4 / 3 = 1365.33 is cut to 1365. The single column left over halves to 0, so the
    // canvas starts at the screen's edge.
    QTest::newRow("listener 4:3 truncated as written") << QSize(1366, 1024) << false << "4:3" << "4:3"
                                                       << QSize(1365, 1024) << 0 << 0;
}

void TstCanvasTools::geometry()
{
    QFETCH(QSize, screen);
    QFETCH(bool, teacher);
    QFETCH(QString, given);
    QFETCH(QString, ratio);
    QFETCH(QSize, canvas);
    QFETCH(int, side);
    QFETCH(int, top);
    const KcCanvasGeometry g = KcCanvasGeometry::forNetCanvas(screen, teacher, given);
    QCOMPARE(g.ratio(), ratio);
    QCOMPARE(g.canvas(), canvas);
    QCOMPARE(g.sideBar(), side);
    QCOMPARE(g.topBar(), top);
    // Ties the parts together: the rectangle must start where the side and top bars end.
    QCOMPARE(g.canvasRect(), QRect(QPoint(side, top), canvas));
}

void TstCanvasTools::toolBarExit_data()
{
    QTest::addColumn<bool>("booth");
    QTest::addColumn<bool>("showExit");
    QTest::addColumn<int>("width");
    // The exit button accounts for 298 - 258 = 40 of the whiteboard bar's width and for 266 - 202
    // = 64 of the booth bar's.
    QTest::newRow("whiteboard with exit") << false << true << 298;
    QTest::newRow("whiteboard without exit") << false << false << 258;
    QTest::newRow("booth with exit") << true << true << 266;
    QTest::newRow("booth without exit") << true << false << 202;
}

// Built the other way round, then renewed.
void TstCanvasTools::toolBarExit()
{
    QFETCH(bool, booth);
    QFETCH(bool, showExit);
    QFETCH(int, width);
    QWidget canvas;
    KcCanvasToolBarBase* bar = booth ? static_cast<KcCanvasToolBarBase*>(new KcVisualizerCanvasToolBarWidget(1.0, &canvas))
                                     : new KcNetCanvasToolBarWidget(1.0, !showExit, &canvas);
    // The booth bar takes no exit flag when built, so the opposite state is set by a first
    // renewal. The renewal under test then has something to change.
    if (booth)
        bar->renewToolBarStatus(!showExit);
    // A child widget counts as visible only while its parents are shown, so without this the exit
    // button check could not succeed.
    canvas.show();
    bar->renewToolBarStatus(showExit);
    QCOMPARE(bar->size(), QSize(width, 64));
    kcfacet::KcToolButton* exit = booth ? static_cast<KcVisualizerCanvasToolBarWidget*>(bar)->exitButton()
                                        : static_cast<KcNetCanvasToolBarWidget*>(bar)->exitButton();
    QCOMPARE(exit->isVisible(), showExit);
}

void TstCanvasTools::selectTool_data()
{
    QTest::addColumn<QList<int>>("tools");
    QTest::addColumn<QString>("selected"); // pen, eraser, clear, save, exit as 1 and 0
    // Choosing 3 first marks the clear button, so the row also shows that choosing 1 takes that
    // mark away.
    QTest::newRow("pen") << QList<int>{3, 1} << "10000";
    QTest::newRow("eraser") << QList<int>{2} << "01000";
    QTest::newRow("clear") << QList<int>{3} << "00100";
    // No button belongs to 7, so the eraser chosen just before stays marked.
    QTest::newRow("other keeps the tools") << QList<int>{2, 7} << "01000";
    // -1 is not a tool but this test's sign for calling resetButtons(), which must bring back the
    // pen.
    QTest::newRow("reset") << QList<int>{3, -1} << "10000";
}

void TstCanvasTools::selectTool()
{
    QFETCH(QList<int>, tools);
    QFETCH(QString, selected);
    KcNetCanvasToolBarWidget bar(1.0, true, nullptr);
    for (int tool : tools) {
        if (tool < 0)
            bar.resetButtons();
        else
            bar.selectTool(tool);
    }
    QString shown;
    for (auto* button : {bar.penButton(), bar.eraserButton(), bar.clearButton(), bar.saveButton(), bar.exitButton()})
        shown += KcCanvasToolBarBase::isSelected(button) ? '1' : '0';
    QCOMPARE(shown, selected);
}

void TstCanvasTools::dragStaysInside_data()
{
    QTest::addColumn<QPoint>("to");    // the bar's top-left on the screen
    QTest::addColumn<QPoint>("where"); // its place in the canvas
    // Canvas 1440 x 1080 starting at (240, 0); the bar is 298 x 64.
    QTest::newRow("inside") << QPoint(500, 300) << QPoint(260, 300);
    // The place in the canvas is the screen point less (240, 0), held inside the canvas: 100 - 240
    // = -140 becomes 0.
    QTest::newRow("past the left") << QPoint(100, 300) << QPoint(0, 300);
    // 1600 - 240 = 1360 is beyond the last x at which the whole bar fits, 1440 - 298 = 1142.
    QTest::newRow("past the right") << QPoint(1600, 300) << QPoint(1142, 300);
    QTest::newRow("past the top") << QPoint(500, -40) << QPoint(260, 0);
    // The lowest y at which the bar still fits is 1080 - 64 = 1016.
    QTest::newRow("past the bottom") << QPoint(500, 1070) << QPoint(260, 1016);
    QTest::newRow("past a corner") << QPoint(5000, 5000) << QPoint(1142, 1016);
}

// Dragged by the bar itself and by one of its buttons.
void TstCanvasTools::dragStaysInside()
{
    QFETCH(QPoint, to);
    QFETCH(QPoint, where);
    QWidget canvas;
    canvas.resize(1440, 1080);
    KcNetCanvasToolBarWidget bar(1.0, true, &canvas);
    bar.setMoveArea(1440, 1080);
    // The canvas widget itself is never moved to (240, 0), so the bar has to be told where its
    // parent starts on the screen.
    bar.setMoveOffset(240, 0);
    // The point of the bar being held. The pointer goes to this offset beyond the target, so the
    // bar's top-left corner is what should land on the target.
    const QPoint grab(5, 5);
    ClassroomTest::mouseAt(&bar, QEvent::MouseButtonPress, bar.mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton);
    ClassroomTest::mouseAt(&bar, QEvent::MouseMove, to + grab, Qt::LeftButton);
    ClassroomTest::mouseAt(&bar, QEvent::MouseButtonRelease, to + grab, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(bar.pos(), where);

    // Undoes the first drag. No row expects (0, 0), so a bar that ignores the drag by its button
    // fails the check.
    bar.move(0, 0);
    kcfacet::KcToolButton* button = bar.saveButton();
    // The press is delivered to the button, but the held point is expressed in the bar's
    // coordinates, so the target is worked out as in the first drag.
    const QPoint onButton = button->mapTo(&bar, QPoint(4, 4));
    ClassroomTest::mouseAt(button, QEvent::MouseButtonPress, bar.mapToGlobal(onButton), Qt::LeftButton, Qt::LeftButton);
    ClassroomTest::mouseAt(button, QEvent::MouseMove, to + onButton, Qt::LeftButton);
    ClassroomTest::mouseAt(button, QEvent::MouseButtonRelease, to + onButton, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(bar.pos(), where);
}

void TstCanvasTools::penChoices_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QStringList>("clicks"); // colour button names, "w0".."w2" for the widths, "reset"
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("markedColor");
    QTest::addColumn<int>("markedWidth");
    // Each new choice writes From first and then the value. At scale 1.0 the widths w0, w1 and w2
    // send 3, 5 and 10.
    QTest::newRow("red and the widest") << 1.0 << QStringList{"BtnRed", "w2"}
                                        << QStringList{"From=APP", "Color=#FF1000", "From=APP", "Width=10"} << "BtnRed"
                                        << 2;
    // RecordingAction keeps repeated writes, so the short list proves that the second click on a
    // chosen button sends nothing.
    QTest::newRow("the same choice twice") << 1.0 << QStringList{"BtnRed", "BtnRed", "w1", "w1"}
                                           << QStringList{"From=APP", "Color=#FF1000", "From=APP", "Width=5"}
                                           << "BtnRed" << 1;
    // A new box already has black and the first width marked, so clicking those sends nothing.
    QTest::newRow("the chosen ones at the start") << 1.0 << QStringList{"BtnBlack", "w0"} << QStringList{}
                                                  << "BtnBlack" << 0;
    // A click on black sends #323232, unlike the reset in the last row, which sends #000000.
    QTest::newRow("black shows its face colour") << 1.0 << QStringList{"BtnBlue", "BtnBlack"}
                                                 << QStringList{"From=APP", "Color=#326ED9", "From=APP", "Color=#323232"}
                                                 << "BtnBlack" << 0;
    // Widths follow the scale as whole numbers: 10 * 0.8 = 8, and 3 * 0.8 = 2.4 goes out as 2. The
    // mark is expected to stay on the widest button although the thinnest was clicked last.
    QTest::newRow("scale 0.8: the thinnest sends 2 and keeps the marks")
        << 0.8 << QStringList{"w2", "w0"} << QStringList{"From=APP", "Width=8", "From=APP", "Width=2"} << "BtnBlack" << 2;
    // A reset writes the width first and the colour after it, each with its own From.
    QTest::newRow("reset sends black") << 1.0 << QStringList{"BtnGreen", "w1", "reset"}
                                       << QStringList{"From=APP", "Color=#66D552", "From=APP", "Width=5", "From=APP",
                                                      "Width=3", "From=APP", "Color=#000000"}
                                       << "BtnBlack" << 0;
}

void TstCanvasTools::penChoices()
{
    QFETCH(double, scale);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, sets);
    QFETCH(QString, markedColor);
    QFETCH(int, markedWidth);
    // Declared before the box, so it outlives the box that is given its address.
    RecordingAction pen("ID_ITEM_STROKE_SMOOTH");
    KcPenBoxWidget box(scale, true, nullptr);
    box.setAction(&pen);
    for (const QString& click : qAsConst(clicks)) {
        // Tested before the 'w' prefix; colour names start with "Btn", so the three kinds of click
        // cannot be confused. "w2" becomes index 2.
        if (click == "reset")
            box.resetPenBox();
        else if (click.startsWith('w'))
            QTest::mouseClick(box.widthButton(click.midRef(1).toInt()), Qt::LeftButton);
        else
            QTest::mouseClick(box.colorButton(click)->button(), Qt::LeftButton);
    }
    QCOMPARE(pen.sets, sets);
    // All six colours are checked, so a mark left behind on an earlier choice fails as well as a
    // missing one.
    for (const char* name : {"BtnBlack", "BtnWhite", "BtnRed", "BtnYellow", "BtnGreen", "BtnBlue"})
        QCOMPARE(box.colorButton(name)->backWidget()->styleSheet().contains("#7dc1fd"), name == markedColor);
    // The marks work the other way round here: the chosen width is the one button without the
    // solid white border.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(box.widthButton(i)->styleSheet().contains("solid white"), i != markedWidth);
}

// The 2000 ms mark serves as the gauge. The time left starts above it, is allowed to fall below
// it, and must be above it again after the second showNotice(), which a timer that simply ran on
// could not do.
void TstCanvasTools::noticeRestartsItsTime()
{
    KcSaveCanvasWidget notice(1.0, true, nullptr);
    notice.showNotice();
    QVERIFY(notice.isVisible());
    QVERIFY(notice.remainingMs() > 2000);
    QTRY_VERIFY_WITH_TIMEOUT(notice.remainingMs() < 2000, 3000);
    notice.showNotice();
    QVERIFY(notice.remainingMs() > 2000);
    // Left alone, the notice must hide by itself within the timeout and leave no timer running.
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isVisible(), 4000);
    QVERIFY(!notice.isTimerActive());
}

// The test class is defined in this source file, so its generated moc code has to be included here
// as well.
QTEST_MAIN(TstCanvasTools)
#include "tst_canvastools.moc"
