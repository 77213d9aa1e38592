/*
 * Drives the shared whiteboard window and the booth canvas window with mouse events and direct
 * calls. The effects are checked as items on the page, stroke commands, net events, triggered
 * actions, open boxes and saved PNG files. Each test builds its own board: NetBoard connects the
 * whiteboard to the recording services and drains late batches when it ends, while BoothBoard
 * supplies an action manager alone. A board is shown before it is drawn on, and whatever follows
 * an animation or comes from the batching thread is awaited with the QTRY macros.
 */
#include "canvastestsupport.h"
#include "classroomtestsupport.h"

#include <ikccanvas.h>
#include <ikccanvasitem.h>
#include <ikccanvaspage.h>
#include <kcclearboxwidget.h>
#include <kcclearbutton.h>
#include <kceraserboxwidget.h>
#include <kceraserbutton.h>
#include <kcframeactionmanager.h>
#include <kcnetcanvastoolbarwidget.h>
#include <kcnetcanvaswidget.h>
#include <kcpenboxwidget.h>
#include <kcsavecanvaswidget.h>
#include <kctoolbutton.h>
#include <kcvisualizercanvastoolbarwidget.h>
#include <kcvisualizercanvaswidget.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using CanvasTest::RecordingAction;
using CanvasTest::RecordingEventCenter;
using CanvasTest::RecordingTransfer;

namespace {

// Mouse events straight to the canvas view's viewport, at view points.
void drawOn(QAbstractScrollArea* view, const QVector<QPoint>& points)
{
    // A scroll area receives the mouse events for its content on the viewport, not on the view
    // itself.
    QWidget* viewport = view->viewport();
    auto send = [viewport](QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, p, viewport->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // The first point is the press, the last the release, and those between are moves. Two points
    // therefore give no move at all, and an empty list is not allowed.
    send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i + 1 < points.size(); ++i)
        send(QEvent::MouseMove, points.at(i), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

// Five points give a press, three moves and a release, which arrive as "D M M M U". The line runs
// along y = 200, so it covers (200, 200) and leaves (200, 400) untouched.
const QVector<QPoint> kStroke{{100, 200}, {150, 200}, {200, 200}, {250, 200}, {300, 200}};

int pageItemCount(IKcCanvas* canvas)
{
    QList<IKcCanvasItem*> items;
    canvas->currentPage()->getItems(items);
    return items.size();
}

void click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
}

// The whiteboard with its services: an action manager with recording clear actions, a
// recording event centre and net-commands transfer.
struct NetBoard
{
    explicit NetBoard(bool teacher)
        : window(new KcNetCanvasWidget(1.0, teacher, nullptr))
    {
        for (RecordingAction* action : {&deleteAll, &deleteOwn, &deleteOther})
            manager.addAction(action);
        window->setActionManager(&manager);
        window->setIKcEventCenter(&center);
        window->setNetCommandsTransfor(&transfer);
        window->resetCanvas();
    }
    // The process's stroke controller hands its last batches on from its own thread: they
    // reach this board's centre before the next board binds the controller to another.
    ~NetBoard()
    {
        // The window goes first, so nothing more can be drawn while the remaining batches arrive.
        window.reset();
        QString before;
        // Ends once two readings 120 ms apart agree. The text is declared outside the loop because
        // a do-while condition cannot see names from its body.
        do {
            before = center.types();
            QTest::qWait(120); // two batching cycles
        } while (before != center.types());
    }
    // Shown, and once the slide-in has ended.
    void show(bool teacher, const QString& ratio)
    {
        // Should the wait below time out, the macro records the failure and returns from this
        // helper only; the calling test still goes on.
        window->showCanvas(teacher, ratio);
        QTRY_COMPARE(window->backWidget()->pos(), QPoint(0, 0));
    }

    Slatecore::KcActionManager manager{nullptr, nullptr};
    RecordingAction deleteAll{"ID_NET_DELETE_ALL"};
    RecordingAction deleteOwn{"ID_NET_DELETE_OWN"};
    RecordingAction deleteOther{"ID_NET_DELETE_OTHER"};
    // Kept for the whole run: a batch still on its way never reaches a freed centre.
    RecordingEventCenter& center = *new RecordingEventCenter;
    RecordingTransfer transfer;
    // Declared last, so it is built after the manager, the actions and the transfer, and is
    // destroyed before them. It is handed their addresses and must not outlive them.
    std::unique_ptr<KcNetCanvasWidget> window;
};

// The booth canvas is given no event centre and no transfer, so its tests look at the page, the
// boxes and the saved files. The manager comes before the window so that it is destroyed after it.
struct BoothBoard
{
    BoothBoard()
        : window(new KcVisualizerCanvasWidget(1.0, nullptr))
    {
        window->setActionManager(&manager);
    }
    Slatecore::KcActionManager manager{nullptr, nullptr};
    std::unique_ptr<KcVisualizerCanvasWidget> window;
};

} // namespace

// The shared whiteboard and the booth canvas on the real whiteboard frame, on a 1920 x 1200
// screen, with the pictures saved to a desktop folder of the test.
class TstCanvasWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void shownGeometry_data();
    void shownGeometry();
    void strokesSentOnlyWhileShown();
    void netCommands_data();
    void netCommands();
    void clearAllEmptiesThePage();
    void penTwiceOpensThePenBox();
    void eraserErasesAStroke();
    void listenerClearsOwnStrokes();
    void teacherClearBox_data();
    void teacherClearBox();
    void pressOnCanvasClosesBoxes_data();
    void pressOnCanvasClosesBoxes();
    void boxClosesWhenAnotherWindowIsActive();
    void savedPictureShowsTheStroke();
    void twoSavesInOneSecond();
    void saveFailureShowsNoNotice();
    void snapshotRestoredAtTheLocalSize();
    void boothPageIsTransparent();
    void boothEraseAll();
    void boothRotate();

private:
    // init() deletes and recreates this folder at the same path; the object removes it for good at
    // the end.
    QTemporaryDir m_desktop;
};

void TstCanvasWindows::initTestCase()
{
    ClassroomTest::useBuiltPictures();
    QVERIFY(m_desktop.isValid());
    // The expected rectangles and picture sizes below are worked out for this screen. On another
    // one the run stops here, because QtTest skips the tests when initTestCase() fails.
    QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1920, 1200));
    qApp->setProperty("uid", 5);
}

void TstCanvasWindows::init()
{
    // Set anew before every test and every data row, because saveFailureShowsNoNotice() points it
    // at a plain file.
    qputenv("KC_DESKTOP_DIR", m_desktop.path().toUtf8());
    // Removes the folder itself with its contents, hence the mkpath() after it. The tests count
    // PNG files, so pictures from an earlier test would spoil the result.
    QDir(m_desktop.path()).removeRecursively();
    QDir().mkpath(m_desktop.path());
}

void TstCanvasWindows::shownGeometry_data()
{
    QTest::addColumn<int>("kind"); // 0 teacher's whiteboard, 1 listener's, 2 booth canvas as listener first
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QRect>("canvas");
    // 1920 * 9 / 16 = 1080, and (1200 - 1080) / 2 = 60 above the canvas.
    QTest::newRow("teacher") << 0 << "16:9" << QRect(0, 60, 1920, 1080);
    // 1200 * 4 / 3 = 1600, and (1920 - 1600) / 2 = 160 on each side.
    QTest::newRow("listener 4:3") << 1 << "4:3" << QRect(160, 0, 1600, 1200);
    // The booth canvas fills the whole screen even though the test passes it 16:9. The empty ratio
    // in this row is not used.
    QTest::newRow("booth first shown as listener") << 2 << "" << QRect(0, 0, 1920, 1200);
}

void TstCanvasWindows::shownGeometry()
{
    QFETCH(int, kind);
    QFETCH(QString, ratio);
    QFETCH(QRect, canvas);
    NetBoard net(kind == 0);
    BoothBoard booth;
    // Both boards exist in every row, but only the chosen one is shown. The cast gives the two
    // branches of the conditional a common type.
    KcCanvasWindowBase* window = kind == 2 ? static_cast<KcCanvasWindowBase*>(booth.window.get()) : net.window.get();
    if (kind == 2)
        booth.window->showCanvas(false, "16:9");
    else
        net.show(kind == 0, ratio);
    if (kind != 2)
        QCOMPARE(net.window->ratio(), ratio);
    QTRY_COMPARE(window->canvasView()->geometry(), canvas);
    // The bars fill what the canvas leaves free, so their sizes follow from its corner. For the
    // listener the side bars are 160 x 1200 and the top and bottom bars 1600 x 0.
    QCOMPARE(window->bar(Qt::LeftEdge)->size(), QSize(canvas.x(), canvas.height()));
    QCOMPARE(window->bar(Qt::RightEdge)->size(), QSize(canvas.x(), canvas.height()));
    QCOMPARE(window->bar(Qt::TopEdge)->size(), QSize(canvas.width(), canvas.y()));
    QCOMPARE(window->bar(Qt::BottomEdge)->size(), QSize(canvas.width(), canvas.y()));
    // The size shown is also published as application properties; snapshotRestoredAtTheLocalSize()
    // changes these to imitate another screen.
    QCOMPARE(qApp->property("canvasWidth").toInt(), canvas.width());
    QCOMPARE(qApp->property("canvasHeight").toInt(), canvas.height());
    QVERIFY(window->isVisible());
    QVERIFY(window->backWidget()->isVisible());
    // The listener's whiteboard stays on top of other windows.
    QCOMPARE(window->backWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint), kind == 1);
}

void TstCanvasWindows::strokesSentOnlyWhileShown()
{
    NetBoard board(true);
    board.show(true, "16:9");
    drawOn(board.window->canvasView(), kStroke);
    // The commands come from the batching thread, so they are awaited, unlike the items on the
    // page.
    QTRY_COMPARE(board.center.types(), QString("D M M M U"));
    QVERIFY(board.center.strokeController);

    board.window->hideCanvas();
    QTRY_VERIFY(!board.window->isVisible());
    QVERIFY(!board.window->backWidget()->isVisible());
    // sendEvent() delivers to a hidden widget too, so this stroke does reach the canvas.
    drawOn(board.window->canvasView(), kStroke);
    QTest::qWait(300); // six batching cycles
    QCOMPARE(board.center.types(), QString("D M M M U"));
    // The second stroke was drawn on the page, so the unchanged command list means that it was
    // held back from sending, not that the mouse events were lost.
    QCOMPARE(pageItemCount(board.window->canvas()), 2);
}

void TstCanvasWindows::netCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("sent");
    // The event is expected to carry the ratio the board is shown with and the true passed to
    // sendNetCommandMsg().
    QTest::newRow("start") << 0 << R"({"eventid":"ID_START_LISTENER_WHITEBOARD","initOpen":true,"proportion":"4:3"})";
    QTest::newRow("stop") << 1 << R"({"eventid":"ID_STOP_LISTENER_WHITEBOARD"})";
    QTest::newRow("clear") << 2 << R"({"eventid":"ID_CLEAR_WHITEBOARD"})";
    // With no event sent, the joined text is empty.
    QTest::newRow("unknown") << 5 << "";
}

void TstCanvasWindows::netCommands()
{
    QFETCH(int, command);
    QFETCH(QString, sent);
    NetBoard board(false);
    board.show(false, "4:3");
    board.window->sendNetCommandMsg(KcNetCanvasWidget::NetCommand(command), true);
    // QJsonObject keeps its keys sorted, so the compact text does not depend on the order in which
    // they were set. Joining with '|' makes an extra event show up as a difference.
    QStringList texts;
    for (const QJsonObject& event : qAsConst(board.transfer.events))
        texts << QJsonDocument(event).toJson(QJsonDocument::Compact);
    QCOMPARE(texts.join('|'), sent);
}

void TstCanvasWindows::clearAllEmptiesThePage()
{
    NetBoard board(true);
    board.show(true, "16:9");
    drawOn(board.window->canvasView(), kStroke);
    // A whole stroke is one item, however many moves it has, and it is on the page as soon as the
    // mouse events return.
    QCOMPARE(pageItemCount(board.window->canvas()), 1);
    board.window->clearAll();
    QCOMPARE(pageItemCount(board.window->canvas()), 0);
}

void TstCanvasWindows::penTwiceOpensThePenBox()
{
    NetBoard board(true);
    board.show(true, "16:9");
    KcNetCanvasToolBarWidget* bar = board.window->toolBar();
    // A new board starts with the pen chosen, so the eraser is picked first. The next pen click
    // then only selects, and the one after it opens the box.
    click(bar->eraserButton());
    click(bar->penButton());
    // The box may not have been built yet, so a null pointer counts as closed.
    QVERIFY(!board.window->penBox() || !board.window->penBox()->isVisible());
    QVERIFY(KcCanvasToolBarBase::isSelected(bar->penButton()));
    click(bar->penButton());
    QVERIFY(board.window->penBox());
    QTRY_VERIFY(board.window->penBox()->isVisible());
    // Above the tool bar, at its left edge.
    const QRect g = bar->geometry();
    // The bar's position is relative to the canvas, which starts 60 below the top of this screen.
    // With the bar at y = 1000 the box belongs at 60 + 1000 - 180 - 10 = 870.
    QCOMPARE(board.window->penBox()->pos(), QPoint(g.x(), 60 + g.y() - 180 - 10));
}

void TstCanvasWindows::eraserErasesAStroke()
{
    NetBoard board(true);
    board.show(true, "16:9");
    drawOn(board.window->canvasView(), kStroke);
    // Waits for the whole stroke first, so the eraser's command can only follow it in the list.
    QTRY_COMPARE(board.center.types(), QString("D M M M U"));
    click(board.window->toolBar()->eraserButton());
    QVERIFY(!board.window->isPenMode());
    QVERIFY(KcCanvasToolBarBase::isSelected(board.window->toolBar()->eraserButton()));
    QVector<QPoint> across;
    // 21 points straight down x = 200, crossing the stroke at y = 200.
    for (int y = 150; y <= 250; y += 5)
        across << QPoint(200, y);
    drawOn(board.window->canvasView(), across);
    QCOMPARE(pageItemCount(board.window->canvas()), 0);
    // The eraser drag adds a single "dels" and no D, M or U of its own.
    QTRY_COMPARE(board.center.types(), QString("D M M M U dels"));
}

void TstCanvasWindows::listenerClearsOwnStrokes()
{
    NetBoard board(false);
    board.show(false, "16:9");
    click(board.window->toolBar()->clearButton());
    // A listener gets no choice: the click triggers the own-strokes action at once, and the clear
    // box is never built.
    QCOMPARE(board.deleteOwn.triggers, 1);
    QCOMPARE(board.deleteAll.triggers + board.deleteOther.triggers, 0);
    QVERIFY(!board.window->clearBox());
}

void TstCanvasWindows::teacherClearBox_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("triggered");
    QTest::newRow("all") << int(KcClearBoxWidget::ClearAll) << "ID_NET_DELETE_ALL";
    QTest::newRow("own") << int(KcClearBoxWidget::ClearOwn) << "ID_NET_DELETE_OWN";
    QTest::newRow("other") << int(KcClearBoxWidget::ClearOther) << "ID_NET_DELETE_OTHER";
}

void TstCanvasWindows::teacherClearBox()
{
    QFETCH(int, choice);
    QFETCH(QString, triggered);
    NetBoard board(true);
    board.show(true, "16:9");
    click(board.window->toolBar()->clearButton());
    KcClearBoxWidget* box = board.window->clearBox();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // Opening the box must not clear anything yet; only a choice in it may.
    QCOMPARE(board.deleteOwn.triggers + board.deleteAll.triggers + board.deleteOther.triggers, 0);
    click(box->choiceButton(KcClearBoxWidget::ClearChoice(choice)));
    // Collects every action that ran together with its count, so a wrong action, a second action
    // and a double trigger all make the comparison fail.
    QStringList fired;
    for (RecordingAction* action : {&board.deleteAll, &board.deleteOwn, &board.deleteOther})
        if (action->triggers)
            fired << QStringLiteral("%1x%2").arg(action->property("ID").toString()).arg(action->triggers);
    QCOMPARE(fired, QStringList{triggered + "x1"});
    QVERIFY(!box->isVisible());
}

void TstCanvasWindows::pressOnCanvasClosesBoxes_data()
{
    QTest::addColumn<bool>("booth");
    QTest::newRow("whiteboard") << false;
    QTest::newRow("booth canvas") << true;
}

// The pen box (and the whiteboard's clear box, or the booth's eraser box) open, then a press.
void TstCanvasWindows::pressOnCanvasClosesBoxes()
{
    QFETCH(bool, booth);
    NetBoard net(true);
    BoothBoard boothBoard;
    KcCanvasWindowBase* window = booth ? static_cast<KcCanvasWindowBase*>(boothBoard.window.get()) : net.window.get();
    // Counts from before the first click, so a signal sent by the tool bar clicks would also be
    // noticed.
    QSignalSpy pressed(window, SIGNAL(signalPressOnCanvas()));
    QList<QWidget*> boxes;
    if (booth) {
        boothBoard.window->showCanvas(true, "16:9");
        click(boothBoard.window->toolBar()->penButton());
        click(boothBoard.window->toolBar()->eraserButton());
        // The first eraser click selects the tool and the second opens its box.
        click(boothBoard.window->toolBar()->eraserButton());
        boxes << boothBoard.window->eraserBox();
        click(boothBoard.window->toolBar()->penButton());
        boxes << boothBoard.window->penBox();
        // The pen button closed the eraser box; open it again beside the pen box.
        click(boothBoard.window->toolBar()->eraserButton());
        click(boothBoard.window->toolBar()->eraserButton());
        // Using one tool button closes the box of another, so clicks alone cannot leave both open.
        // They are shown directly instead.
        boxes.first()->show();
        boxes.last()->show();
    } else {
        net.show(true, "16:9");
        click(net.window->toolBar()->penButton());
        click(net.window->toolBar()->clearButton());
        boxes << net.window->clearBox() << net.window->penBox();
        // Shown by hand for the same reason: the clear button was clicked after the pen button.
        boxes.last()->show();
    }
    // Both boxes must be seen open first, otherwise finding them hidden after the press would
    // prove nothing.
    for (QWidget* box : qAsConst(boxes)) {
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
    }
    QTest::mousePress(window->canvasView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    QTest::mouseRelease(window->canvasView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    // One press gives one signal, regardless of how many boxes it closes.
    QCOMPARE(pressed.count(), 1);
    for (QWidget* box : qAsConst(boxes))
        QVERIFY(!box->isVisible());
}

void TstCanvasWindows::boxClosesWhenAnotherWindowIsActive()
{
    NetBoard board(true);
    board.show(true, "16:9");
    // The pen is already chosen on a new board, so a single click opens its box.
    click(board.window->toolBar()->penButton());
    KcPenBoxWidget* box = board.window->penBox();
    QVERIFY(box);
    // The box has to be the active window first, or it could not lose that state to the other
    // window. The cast is there because QCOMPARE wants both sides to have the same type.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(box));
    QWidget other;
    other.setGeometry(100, 100, 200, 200);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!box->isVisible());
}

void TstCanvasWindows::savedPictureShowsTheStroke()
{
    NetBoard board(true);
    board.show(true, "16:9");
    drawOn(board.window->canvasView(), kStroke);
    click(board.window->toolBar()->saveButton());
    const QStringList files = QDir(m_desktop.path()).entryList({"*.png"});
    QCOMPARE(files.size(), 1);
    QVERIFY(QRegularExpression("^\\d{14}\\.png$").match(files.first()).hasMatch());
    const QImage picture(m_desktop.path() + "/" + files.first());
    // The picture holds the canvas alone, without the 60-pixel bars above and below it.
    QCOMPARE(picture.size(), QSize(1920, 1080));
    const QRgb onStroke = picture.pixel(200, 200);
    const QRgb offStroke = picture.pixel(200, 400);
    // The page is saved partly see-through, with an alpha of 230, while the stroke on it is fully
    // opaque.
    QCOMPARE(qAlpha(offStroke), 230);
    QCOMPARE(qAlpha(onStroke), 255);
    // The stroke must be dark; on a failure the pixel is printed in hexadecimal.
    QVERIFY2(qGray(onStroke) < 100, qPrintable(QString::number(onStroke, 16)));
    QVERIFY(board.window->saveNotice());
    QVERIFY(board.window->saveNotice()->isVisible());
}

void TstCanvasWindows::twoSavesInOneSecond()
{
    NetBoard board(true);
    board.show(true, "16:9");
    // Three saves straight after each other must leave three files, so a later picture may not
    // replace an earlier one even when both fall in the same second.
    for (int i = 0; i < 3; ++i)
        QVERIFY(board.window->saveCanvasImage());
    QCOMPARE(QDir(m_desktop.path()).entryList({"*.png"}).size(), 3);
}

void TstCanvasWindows::saveFailureShowsNoNotice()
{
    // A plain file where the desktop folder should be: no picture can be created beneath it, so
    // the save has to fail.
    const QString plainFile = m_desktop.path() + "/desktop";
    QFile file(plainFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("KC_DESKTOP_DIR", plainFile.toUtf8());
    NetBoard board(true);
    board.show(true, "16:9");
    // Has to be announced before the click. QtTest also fails the test if the expected warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KcCanvasWindowBase: cannot .*desktop"));
    click(board.window->toolBar()->saveButton());
    QVERIFY(!board.window->saveNotice() || !board.window->saveNotice()->isVisible());
}

void TstCanvasWindows::snapshotRestoredAtTheLocalSize()
{
    NetBoard board(true);
    board.show(true, "16:9"); // canvas 1920 x 1080
    drawOn(board.window->canvasView(), {{100, 200}, {300, 400}});
    QJsonObject snapshot;
    board.window->getJSONObj(snapshot);
    QJsonArray items = snapshot["items"].toArray();
    QCOMPARE(items.size(), 1);
    QJsonObject written = items.first().toObject();
    QCOMPARE(written["canvasWidth"].toInt(), 1920);
    QCOMPARE(written["canvasHeight"].toInt(), 1080);
    QVERIFY(snapshot["slide"].isObject());
    // Three variants of the same stroke are restored: one with its canvas size, one whose width is
    // 0 and so gives no scale, and one of an unknown type.
    QJsonObject unsized = written;
    unsized["canvasWidth"] = 0;
    QJsonObject unknown = written;
    unknown["Type"] = "ID_NO_SUCH_ITEM";
    snapshot["items"] = QJsonArray{written, unsized, unknown};

    // Empties the page, so the items counted later come from the snapshot alone.
    board.window->clearAll();
    // Pretends that the local canvas is 1440 x 1080, while the stroke was written on 1920 x 1080.
    qApp->setProperty("canvasWidth", 1440);
    qApp->setProperty("canvasHeight", 1080);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ID_NO_SUCH_ITEM"));
    board.window->fromJSONObj(snapshot);
    QList<IKcCanvasItem*> restored;
    board.window->canvas()->currentPage()->getItems(restored);
    // Three items went in; the unknown one is left out with a warning and does not stop the
    // restore.
    QCOMPARE(restored.size(), 2);
    const QJsonArray before = written["Points"].toArray();
    // The x factors in the order of the items. The first is 1440 / 1920 = 0.75, so an x of 100
    // comes back as 75; the item without a width keeps its points. The heights are equal, so y
    // stays the same in both.
    const double sx[] = {0.75, 1.0};
    for (int n = 0; n < 2; ++n) {
        QJsonObject json;
        restored.at(n)->toJson(json);
        QCOMPARE(json["Color"].toString(), QString("#fff4f4f4"));
        const QJsonArray after = json["Points"].toArray();
        QCOMPARE(after.size(), before.size());
        // Points is a flat list of x and y in turn, hence the step of two.
        for (int i = 0; i + 1 < after.size(); i += 2) {
            QCOMPARE(after[i].toDouble(), before[i].toDouble() * sx[n]);
            QCOMPARE(after[i + 1].toDouble(), before[i + 1].toDouble());
        }
    }
}

void TstCanvasWindows::boothPageIsTransparent()
{
    BoothBoard board;
    board.window->showCanvas(true, "");
    QVERIFY(board.window->saveCanvasImage());
    const QStringList files = QDir(m_desktop.path()).entryList({"*.png"});
    QCOMPARE(files.size(), 1);
    // Brings the picture to a known format with an alpha channel, whatever format the PNG was read
    // in.
    const QImage picture = QImage(m_desktop.path() + "/" + files.first()).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(1920, 1200));
    // Looks at every seventh pixel in both directions, which is 275 * 172 = 47300 checks instead
    // of over two million. Unlike the whiteboard's page, this one must have an alpha of 0.
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            QCOMPARE(qAlpha(picture.pixel(x, y)), 0);
}

void TstCanvasWindows::boothEraseAll()
{
    BoothBoard board;
    board.window->showCanvas(true, "");
    drawOn(board.window->canvasView(), kStroke);
    QCOMPARE(pageItemCount(board.window->canvas()), 1);
    KcVisualizerCanvasToolBarWidget* bar = board.window->toolBar();
    // The pen is chosen at first, so this click only selects the eraser, and no box may exist
    // after it.
    click(bar->eraserButton());
    QVERIFY(!board.window->eraserBox());
    click(bar->eraserButton());
    KcEraserBoxWidget* box = board.window->eraserBox();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // A press without a release: the page has to be emptied on the press already.
    QTest::mousePress(box->eraseAllButton(), Qt::LeftButton);
    QCOMPARE(pageItemCount(board.window->canvas()), 0);
    QVERIFY(!box->isVisible());
    // Erasing everything hands the canvas back to the pen, both in its mode and in the tool bar.
    // The stroke drawn afterwards confirms that the pen really works again.
    QVERIFY(board.window->isPenMode());
    QVERIFY(KcCanvasToolBarBase::isSelected(bar->penButton()));
    drawOn(board.window->canvasView(), kStroke);
    QCOMPARE(pageItemCount(board.window->canvas()), 1);
}

void TstCanvasWindows::boothRotate()
{
    BoothBoard board;
    board.window->showCanvas(true, "");
    // Attached before the click, because a spy sees only the signals sent after it was made.
    QSignalSpy rotated(board.window.get(), &KcVisualizerCanvasWidget::signalRoateBtnClicked);
    click(board.window->toolBar()->rotateButton());
    QCOMPARE(rotated.count(), 1);
}

QTEST_MAIN(TstCanvasWindows)
#include "tst_canvaswindows.moc"
