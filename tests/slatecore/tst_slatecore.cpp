/*
 * Drives the slate core through its plug-in interfaces and checks drawing, replay, erasing,
 * paging, JSON and tool actions. Every test but the last builds its own Frame, which loads the
 * plug-ins, shows the canvas and records outgoing commands. Local strokes enter as mouse events on
 * the view, remote ones as replay calls on a module. Results are read back from the current page's
 * items, the undo stack, the recorded commands and a rendered picture.
 */
#include "ikccanvas.h"
#include "ikccanvasitem.h"
#include "ikccanvasoptions.h"
#include "ikccanvaspage.h"
#include "ikccanvaspages.h"
#include "ikcframepluginscontroller.h"
#include "ikcframeuseractionscontroller.h"
#include "ikcmodule.h"
#include "ikcmodulenetdelete.h"
#include "ikcmodulenetsmooth.h"
#include "ikcplugin.h"
#include "ikcpluginfoundation.h"
#include "ikcpluginstrokes.h"
#include "ikcswitchmodulecontroller.h"
#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcactionsmanager.h"
#include "kcframeactionbase.h"
#include "kcframeactionmanager.h"
#include "kcframefactory.h"
#include "kcframescenario.h"
#include "kcslatecorefactory.h"
#include "recordingeventcenter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

const QString Foundation = QStringLiteral("FoundationPlugin");
const QString Strokes = QStringLiteral("StrokesPlugin");
const QString NetSmooth = QStringLiteral("ID_MODULE_NET_SMOOTH");
const QString NetDelete = QStringLiteral("ID_MODULE_NET_DELETE");
const QString Pen = QStringLiteral("ID_ITEM_STROKE_SMOOTH");
const QString Eraser = QStringLiteral("ID_ITEM_DELETE_ITEM");
const QSize CanvasSize(400, 300);

// One whiteboard frame as a canvas window sets it up: plug-ins loaded by path, the Foundation
// canvas shown in its view, a module switcher, and both network modules attached (through
// handles that are deleted at once) to a recording event centre.
struct Frame
{
    explicit Frame(int uid)
    {
        plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(&owner);
        const QString dir = QCoreApplication::applicationDirPath();
        plugins->loadPlugins({dir + "./Foundation.dll", dir + "./Strokes.dll"});
        auto* foundation = qobject_cast<IKcPluginFoundation*>(plugins->getPlugin(Foundation)->getPluginObject());
        canvas = foundation->getCanvas();
        // The first argument is the number of pages: the paging test passes 3 and then counts 3.
        canvas->initCanvasState(1, 1);
        canvas->getCanvasOptions()->setCanvasFlags(17);
        view = canvas->getView();
        // The page scenes take their size from the view, so this makes one view pixel one page
        // unit on a 400 by 300 page. The mouse tests rely on that when they compare pixels with
        // stored points.
        view->resize(CanvasSize);
        view->show();
        switcher = Slatecore::KcSlatecoreFactory::getFrameSwitchModuleController(&owner);
        switcher->setPluginsController(plugins);

        // The handle dies with the constructor, but the event centre and uid set through it must
        // not: strokes drawn later through the switcher still report to this centre under this
        // uid.
        std::unique_ptr<IKcModule> smooth(plugins->getPlugin(Strokes)->getModule(NetSmooth));
        dynamic_cast<IKcModuleNetSmooth*>(smooth.get())->attachEventCenter(&center);
        dynamic_cast<IKcModuleNetSmooth*>(smooth.get())->setUid(uid);
        std::unique_ptr<IKcModule> erase(plugins->getPlugin(Foundation)->getModule(NetDelete));
        dynamic_cast<IKcModuleNetDelete*>(erase.get())->attachEventCenter(&center);
        dynamic_cast<IKcModuleNetDelete*>(erase.get())->setUid(uid);
    }

    void usePen(const QString& color, double width)
    {
        // The colour carries a leading "#" here, while the posted command drops it: "#ff0000" is
        // reported as "ff0000".
        QJsonObject properties{{"Color", color}, {"Width", width}};
        switcher->switchModule(Pen, canvas, properties);
    }

    void useEraser()
    {
        QJsonObject properties;
        switcher->switchModule(Eraser, canvas, properties);
    }

    // A stroke with the mouse on the view: press at the first point, moves, release at the last.
    void drawWithMouse(const QVector<QPoint>& points)
    {
        // A scroll area gets its mouse input through its viewport, so events sent to the view
        // itself would not follow the path of real ones.
        QWidget* viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, points.first());
        // Only the inner points become moves. Four points give press, two moves and release,
        // reported as D, M, M, U; two points give no move at all.
        for (int i = 1; i + 1 < points.size(); ++i) {
            // No button causes a move, so that argument is NoButton, while the held left button
            // goes into the button state. Without it the move would look like hovering, not
            // dragging.
            QMouseEvent move(QEvent::MouseMove, points.at(i), viewport->mapToGlobal(points.at(i)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, points.last());
    }

    // The pointers are borrowed and must not be deleted by the caller. Tests compare them by
    // address to prove that undo and redo bring back the same objects, not copies.
    QList<IKcCanvasItem*> items()
    {
        QList<IKcCanvasItem*> out;
        canvas->currentPage()->getItems(out);
        return out;
    }

    QImage picture()
    {
        QImage image(CanvasSize, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; without the fill two renderings of the same scene
        // could differ.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        auto* scene = qobject_cast<QGraphicsScene*>(canvas->currentPage()->scene());
        // Source and target rectangles are equal, so nothing is scaled, and rendering the scene
        // directly keeps the view's own frame and scroll state out of the picture.
        scene->render(&painter, QRectF(QPointF(0, 0), CanvasSize), QRectF(QPointF(0, 0), CanvasSize));
        return image;
    }

    // Passed to the factory as the parent of the controllers. Members are destroyed in reverse
    // order, so center goes before owner: nothing may post a command while owner deletes its
    // children.
    QObject owner;
    IKcFramePluginsController* plugins = nullptr;
    IKcSwitchModuleController* switcher = nullptr;
    IKcCanvas* canvas = nullptr;
    QAbstractScrollArea* view = nullptr;
    RecordingEventCenter center;
};

QString typeOf(const QJsonObject& command)
{
    return command.value("m_type").toString();
}

// Reads the points through the item's JSON, where they are one flat array of x and y in turn:
// [100, 40, 200, 80] becomes (100, 40) and (200, 80). A missing array gives an empty list.
QVector<QPointF> pointsOf(IKcCanvasItem* item)
{
    QJsonObject json;
    item->toJson(json);
    const QJsonArray flat = json.value("Points").toArray();
    QVector<QPointF> points;
    // Testing i + 1 keeps the second read inside the array, so a lone last number is dropped.
    for (int i = 0; i + 1 < flat.size(); i += 2)
        points.append(QPointF(flat.at(i).toDouble(), flat.at(i + 1).toDouble()));
    return points;
}

// Replays recorded commands through one replay module, as the stroke controller does.
void replay(IKcModule* module, const QList<QJsonObject>& commands)
{
    for (const QJsonObject& command : commands) {
        const QPointF point(command.value("x").toDouble(), command.value("y").toDouble());
        // The whole command goes along as parameters, so uid, oid and Width reach the module under
        // the names they were posted with.
        QVariantMap params = command.toVariantMap();
        const QString type = typeOf(command);
        if (type == "D") {
            // Posted colours have no "#" but the module is given one, so "ff1000" turns back into
            // "#ff1000". Only the down command needs this, as the stroke's look is set there.
            params["Color"] = "#" + command.value("Color").toString();
            module->replayDown(point, params);
        } else if (type == "M") {
            module->replayMove(point, params);
        } else if (type == "U") {
            module->replayUp(point, params);
        }
    }
}

} // namespace

class TestSlatecore : public QObject
{
    Q_OBJECT

private slots:
    void scenesFollowTheViewSize();
    void localStrokeIsDrawnAndReported();
    void replayGivesSameItemsAndPicture();
    void secondReplayDownEndsTheCurrentStroke();
    // Qt Test calls the slot ending in _data first and then runs the test of the same name once
    // for each row it added.
    void eraserRemovesAndReportsTheAuthor_data();
    void eraserRemovesAndReportsTheAuthor();
    void pagesKeepRemovedItemsAndUndoRestoresThem();
    void itemJsonRoundTrip_data();
    void itemJsonRoundTrip();
    void scaleItemStretchesAroundTheOrigin();
    void castsByIdAndUnknownNames();
    void pluginActionsDriveTheTools();
    void userActionControllersStayApart();
};

void TestSlatecore::scenesFollowTheViewSize()
{
    Frame frame(7);
    // A second page is needed to show that a page not on display follows the view as well.
    frame.canvas->initCanvasState(2, 1);
    IKcCanvasPages* pages = frame.canvas->getPages();
    auto sceneRect = [pages](int index) {
        return qobject_cast<QGraphicsScene*>(pages->page(index)->scene())->sceneRect();
    };
    QCOMPARE(sceneRect(0), QRectF(0, 0, 400, 300));
    frame.view->resize(640, 360);
    QCOMPARE(sceneRect(0), QRectF(0, 0, 640, 360));
    QCOMPARE(sceneRect(1), QRectF(0, 0, 640, 360));
    // A page made after the resize has to start at the present view size, not at the size the
    // canvas had when it was set up.
    QCOMPARE(qobject_cast<QGraphicsScene*>(pages->createPage(2)->scene())->sceneRect(), QRectF(0, 0, 640, 360));
    // A point on the view is the same point on the page.
    QCOMPARE(qobject_cast<QGraphicsView*>(frame.view)->mapToScene(QPoint(600, 350)), QPointF(600, 350));
}

void TestSlatecore::localStrokeIsDrawnAndReported()
{
    Frame frame(7);
    frame.usePen("#ff0000", 4);
    const QVector<QPoint> points{{10, 20}, {30, 40}, {50, 45}, {80, 60}};
    frame.drawWithMouse(points);

    const QList<IKcCanvasItem*> items = frame.items();
    QCOMPARE(items.size(), 1);
    // A stroke's ID is "V1:", the uid, a comma and a stroke number, as in "V1:7,12". The number is
    // captured because every posted command must repeat it as oid.
    const QRegularExpressionMatch id
        = QRegularExpression("^V1:7,(\\d+)$").match(items.first()->property("ID").toString());
    QVERIFY2(id.hasMatch(), qPrintable(items.first()->property("ID").toString()));
    const int oid = id.captured(1).toInt();
    QVERIFY(oid > 0);
    QCOMPARE(items.first()->property("isStroke").toBool(), true);

    const QList<QJsonObject>& posted = frame.center.posted;
    QStringList types;
    for (const QJsonObject& command : posted)
        types << typeOf(command);
    QCOMPARE(types, QStringList({"D", "M", "M", "U"}));
    // One D, two Ms and one U stand for the four mouse points, so command i must carry point i.
    for (int i = 0; i < posted.size(); ++i) {
        QCOMPARE(posted.at(i).value("uid").toInt(), 7);
        QCOMPARE(posted.at(i).value("oid").toInt(), oid);
        QCOMPARE(QPointF(posted.at(i).value("x").toDouble(), posted.at(i).value("y").toDouble()),
                 QPointF(points.at(i)));
    }
    QCOMPARE(posted.first().value("Color").toString(), QString("ff0000"));
    QCOMPARE(posted.first().value("Width").toDouble(), 4.0);
    // The path is made of exactly the reported points.
    QVector<QPointF> expected;
    for (const QPoint& p : points)
        expected << QPointF(p);
    QCOMPARE(pointsOf(items.first()), expected);
    // The whole stroke is a single undo step, however many moves it had.
    QCOMPARE(frame.canvas->getPages()->getUndoStack()->count(), 1);

    // The next stroke has a new number.
    frame.drawWithMouse({{100, 100}, {120, 110}});
    // Press and release alone also make a stroke. The last command is its U, which must carry the
    // new number.
    QCOMPARE(frame.items().size(), 2);
    QVERIFY(frame.center.posted.last().value("oid").toInt() != oid);
}

void TestSlatecore::replayGivesSameItemsAndPicture()
{
    Frame local(7);
    local.usePen("#3366cc", 6);
    local.drawWithMouse({{10, 20}, {60, 80}, {120, 90}, {200, 150}});
    local.usePen("#ff1000", 3);
    local.drawWithMouse({{300, 20}, {250, 120}, {220, 260}});

    // The uid differs from the sender's 7 on purpose: equal IDs below then prove that replay takes
    // the uid from the command and not from the receiving frame.
    Frame remote(9);
    std::unique_ptr<IKcModule> module(remote.plugins->createModule(NetSmooth));
    // A module created directly has not been through the switcher, so it must be told its canvas
    // before the first replay call.
    module->setModuleProperty("Canvas", QVariant::fromValue<IKcCanvas*>(remote.canvas));
    replay(module.get(), local.center.posted);

    const QList<IKcCanvasItem*> drawn = local.items();
    const QList<IKcCanvasItem*> replayed = remote.items();
    QCOMPARE(replayed.size(), drawn.size());
    for (int i = 0; i < drawn.size(); ++i) {
        QCOMPARE(replayed.at(i)->property("ID"), drawn.at(i)->property("ID"));
        QCOMPARE(replayed.at(i)->property("isStroke").toBool(), true);
        QCOMPARE(pointsOf(replayed.at(i)), pointsOf(drawn.at(i)));
    }
    // Replayed strokes must not be posted again, or they would echo between users, and they must
    // not enter the local undo stack.
    QVERIFY(remote.center.posted.isEmpty());
    QCOMPARE(remote.canvas->getPages()->getUndoStack()->count(), 0);
    const QImage picture = local.picture();
    QImage blank(CanvasSize, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    // Guards the comparison that follows: two empty pictures would be equal too.
    QVERIFY(picture != blank);
    QCOMPARE(remote.picture(), picture);
}

void TestSlatecore::secondReplayDownEndsTheCurrentStroke()
{
    Frame frame(1);
    std::unique_ptr<IKcModule> module(frame.plugins->createModule(NetSmooth));
    module->setModuleProperty("Canvas", QVariant::fromValue<IKcCanvas*>(frame.canvas));
    auto* net = qobject_cast<IKcModuleNetSmooth*>(module->getObject());
    QVERIFY(net);

    const QVariantMap first{{"uid", 5}, {"oid", 1}, {"Color", "#00ff00"}};
    module->replayDown(QPointF(1, 1), first);
    module->replayMove(QPointF(5, 5), first);
    IKcCanvasItem* firstItem = net->currentItem();
    QVERIFY(firstItem);
    // A stroke in progress is reachable through currentItem but joins the page's items only once
    // it has ended.
    QVERIFY(frame.items().isEmpty());

    // No up was replayed for stroke 1, so this down has to finish it first: the same item lands on
    // the page and stroke 2 becomes current. Colour and width are left out, so replay must also
    // manage without them.
    module->replayDown(QPointF(50, 50), {{"uid", 5}, {"oid", 2}});
    QCOMPARE(frame.items(), QList<IKcCanvasItem*>{firstItem});
    QCOMPARE(net->currentItem()->property("ID").toString(), QString("V1:5,2"));
    // Even with empty parameters this ends the stroke in progress: the second item joins the page
    // and no current item remains.
    module->replayR({});
    QCOMPARE(frame.items().size(), 2);
    QVERIFY(!net->currentItem());
}

void TestSlatecore::eraserRemovesAndReportsTheAuthor_data()
{
    QTest::addColumn<bool>("remote");
    // The uid the delete command must carry. In the second row it is 42 although the user erasing
    // is 7, because a deletion names the author of the stroke.
    QTest::addColumn<int>("author");
    QTest::newRow("own stroke") << false << 7;
    QTest::newRow("replayed stroke of another user") << true << 42;
}

void TestSlatecore::eraserRemovesAndReportsTheAuthor()
{
    QFETCH(bool, remote);
    QFETCH(int, author);
    Frame frame(7);
    int oid = 0;
    if (remote) {
        oid = 9;
        std::unique_ptr<IKcModule> module(frame.plugins->createModule(NetSmooth));
        module->setModuleProperty("Canvas", QVariant::fromValue<IKcCanvas*>(frame.canvas));
        const QVariantMap params{{"uid", author}, {"oid", oid}};
        module->replayDown(QPointF(20, 100), params);
        module->replayUp(QPointF(200, 100), params);
    } else {
        frame.usePen("#000000", 3);
        frame.drawWithMouse({{20, 100}, {100, 100}, {200, 100}});
        oid = frame.center.posted.first().value("oid").toInt();
    }
    // Drops the commands from drawing, so whatever is recorded from here on comes from the eraser.
    frame.center.posted.clear();
    // Drawing locally has already pushed one undo step while replay pushes none, so the later
    // check counts from this value.
    const int undoBefore = frame.canvas->getPages()->getUndoStack()->count();
    QCOMPARE(frame.items().size(), 1);
    IKcCanvasItem* stroke = frame.items().first();

    frame.useEraser();
    // The stroke lies along y = 100 and this drag ends at y = 60, so it must remove and report
    // nothing.
    frame.drawWithMouse({{150, 50}, {150, 60}});
    QCOMPARE(frame.items().size(), 1);
    QVERIFY(frame.center.posted.isEmpty());

    // Between y = 80 and y = 101 the drag crosses the stroke at x = 150. It then goes on to 130,
    // yet the stroke may be reported only once.
    frame.drawWithMouse({{150, 80}, {150, 101}, {150, 130}});
    QVERIFY(frame.items().isEmpty());
    QCOMPARE(frame.center.posted.size(), 1);
    // Whole objects are compared, so an extra key in the command fails the test as surely as a
    // wrong value.
    QCOMPARE(frame.center.posted.first(), (QJsonObject{{"m_type", "dels"}, {"uid", author}, {"oid", oid}}));
    QCOMPARE(frame.canvas->getPages()->getUndoStack()->count(), undoBefore + 1);

    frame.canvas->getPages()->getUndoStack()->undo();
    // Undo must return the very same item, so an erased stroke has to stay alive while its undo
    // step exists.
    QCOMPARE(frame.items(), QList<IKcCanvasItem*>{stroke});
}

void TestSlatecore::pagesKeepRemovedItemsAndUndoRestoresThem()
{
    Frame frame(7);
    frame.canvas->initCanvasState(3, 1);
    IKcCanvasPages* pages = frame.canvas->getPages();
    QCOMPARE(pages->count(), 3);
    QCOMPARE(frame.canvas->currentPage(), pages->page(0));
    // Valid indexes are 0 to 2; one past the end gives null.
    QVERIFY(!pages->page(3));
    QVERIFY(frame.canvas->switchPage(pages->page(0), pages->page(2)));
    QCOMPARE(pages->indexOf(frame.canvas->currentPage()), 2);
    // Inserting at 1 pushes the current page from index 2 to 3 without leaving it, which the
    // comparison with page(3) confirms below.
    IKcCanvasPage* added = pages->createPage(1);
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->indexOf(added), 1);

    frame.usePen("#000000", 3);
    frame.drawWithMouse({{10, 10}, {40, 40}});
    frame.drawWithMouse({{60, 10}, {90, 40}});
    IKcCanvasPage* page = frame.canvas->currentPage();
    QCOMPARE(page, pages->page(3));
    const QList<IKcCanvasItem*> strokes = frame.items();
    QCOMPARE(strokes.size(), 2);
    auto* scene = qobject_cast<QGraphicsScene*>(page->scene());
    QVERIFY(scene);
    QCOMPARE(scene->items().size(), 2);

    // Taken off the page and its scene, yet kept: undo of the second stroke's drawing and redo
    // reach the same item.
    page->removeItems({strokes.at(1)});
    QCOMPARE(frame.items(), QList<IKcCanvasItem*>{strokes.at(0)});
    QCOMPARE(scene->items().size(), 1);
    // removeItems adds no undo step of its own, so the top step is still the drawing of the second
    // stroke. Undo therefore meets an item already off the page, and redo puts it back.
    pages->getUndoStack()->undo();
    pages->getUndoStack()->redo();
    QCOMPARE(frame.items(), strokes);
    QCOMPARE(scene->items().size(), 2);

    // Takes back the second stroke, then the first; the single redo after that returns only the
    // first.
    pages->getUndoStack()->undo();
    pages->getUndoStack()->undo();
    QVERIFY(frame.items().isEmpty());
    QVERIFY(scene->items().isEmpty());
    pages->getUndoStack()->redo();
    QCOMPARE(frame.items(), QList<IKcCanvasItem*>{strokes.at(0)});

    // The page and its scene keep separate lists, so both must be empty afterwards.
    page->executeCommand("ID_ITEM_DELETE_ALL");
    QVERIFY(frame.items().isEmpty());
    QVERIFY(scene->items().isEmpty());
}

void TestSlatecore::itemJsonRoundTrip_data()
{
    QTest::addColumn<QString>("color");
    // The colour expected in the written JSON, always with alpha: "#ff1000" comes out as
    // "#ffff1000", while a colour that already has alpha is unchanged.
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("pointCount");
    QTest::newRow("opaque #rrggbb") << "#ff1000" << "#ffff1000" << 3;
    QTest::newRow("translucent #aarrggbb") << "#80326ed9" << "#80326ed9" << 3;
    QTest::newRow("restored snapshot colour") << "#fff4f4f4" << "#fff4f4f4" << 3;
    // Makes sure that a stroke of many points is neither thinned out nor cut short.
    QTest::newRow("long stroke") << "#ff000000" << "#ff000000" << 5000;
}

void TestSlatecore::itemJsonRoundTrip()
{
    QFETCH(QString, color);
    QFETCH(QString, written);
    QFETCH(int, pointCount);
    Frame frame(7);
    QJsonArray points;
    // All steps are multiples of 0.25, which binary floating point holds exactly, so the JSON can
    // be compared for equality. For i = 8 the point is (14, 23.25).
    for (int i = 0; i < pointCount; ++i) {
        points.append(10 + i * 0.5);
        points.append(20 + (i % 7) * 3.25);
    }
    const QJsonObject source{{"Type", "ID_ITEM_STROKE_SMOOTH"},
                             {"ID", "V1:7,12"},
                             {"Color", color},
                             {"Width", 5.5},
                             {"Points", points}};
    IKcCanvasItem* item = nullptr;
    frame.plugins->createItem(source.value("Type").toString(), QJsonObject{{"fun", "fromJSONObj"}, {"type", 1}}, item);
    QVERIFY(item);
    QJsonObject in = source;
    item->fromJson(in);
    frame.canvas->currentPage()->addItem(item, 1);

    QJsonObject out;
    item->toJson(out);
    QJsonObject expected = source;
    expected["Color"] = written;
    QCOMPARE(out, expected);
    QCOMPARE(item->property("ID").toString(), QString("V1:7,12"));
    QCOMPARE(item->property("isStroke").toBool(), true);

    IKcCanvasItem* copy = nullptr;
    frame.plugins->createItem(out.value("Type").toString(), {}, copy);
    copy->fromJson(out);
    QJsonObject again;
    copy->toJson(again);
    // Writing what was just read must change nothing: the colour with alpha is the settled form.
    QCOMPARE(again, out);
    // This copy never joined a page, so the test still owns it and has to delete it.
    delete copy;
}

void TestSlatecore::scaleItemStretchesAroundTheOrigin()
{
    Frame frame(7);
    IKcCanvasItem* item = nullptr;
    frame.plugins->createItem("ID_ITEM_STROKE_SMOOTH", {}, item);
    QJsonObject in{{"Points", QJsonArray{100, 40, 200, 80}}};
    item->fromJson(in);
    frame.canvas->currentPage()->addItem(item, 1);

    // With the origin at zero each x is just multiplied: 100 becomes 75 and 200 becomes 150, while
    // y stays.
    item->scaleItem(QPointF(0, 0), 0.75f, 1.0f);
    QCOMPARE(pointsOf(item), (QVector<QPointF>{{75, 40}, {150, 80}}));
    // Works on the points already scaled. x is 50 + (75 - 50) * 2 = 100 and 50 + (150 - 50) * 2 =
    // 250; y stays 40 at the origin and 80 becomes 40 + 40 * 0.5 = 60.
    item->scaleItem(QPointF(50, 40), 2.0f, 0.5f);
    QCOMPARE(pointsOf(item), (QVector<QPointF>{{100, 40}, {250, 60}}));
    auto* graphics = qobject_cast<QGraphicsItem*>(item->getObject());
    QVERIFY(graphics);
    // The bounding rectangle must follow the new points, since the scene uses it to decide what to
    // repaint.
    QVERIFY(graphics->boundingRect().contains(QRectF(100, 40, 150, 20)));
}

void TestSlatecore::castsByIdAndUnknownNames()
{
    Frame frame(7);
    QObject* foundation = frame.plugins->getPlugin(Foundation)->getPluginObject();
    QObject* strokes = frame.plugins->getPlugin(Strokes)->getPluginObject();
    QVERIFY(qobject_cast<IKcPluginFoundation*>(foundation));
    QVERIFY(!qobject_cast<IKcPluginStrokes*>(foundation));
    QVERIFY(qobject_cast<IKcPluginStrokes*>(strokes));
    // These strings are what qobject_cast matches interfaces by. Changing one breaks the cast for
    // code built against the old text, so they are spelt out here.
    QVERIFY(foundation->qt_metacast("com.zqt.deVidarIdoru.IKcPluginFoundation/1.0"));
    QVERIFY(strokes->qt_metacast("com.zqt.deVidarIdoru.IKcPluginStrokes/1.0"));

    std::unique_ptr<IKcModule> smooth(frame.plugins->getPlugin(Strokes)->getModule(NetSmooth));
    QVERIFY(dynamic_cast<IKcModuleNetSmooth*>(smooth.get()));
    QVERIFY(smooth->getObject()->qt_metacast("com.zqt.deVidarIdoru.IKcModuleNetSmooth/1.0"));
    std::unique_ptr<IKcModule> erase(frame.plugins->getPlugin(Foundation)->getModule(NetDelete));
    QVERIFY(dynamic_cast<IKcModuleNetDelete*>(erase.get()));
    QVERIFY(!dynamic_cast<IKcModuleNetSmooth*>(erase.get()));
    std::unique_ptr<IKcModule> created(frame.plugins->createModule(NetSmooth));
    QVERIFY(qobject_cast<IKcModuleNetSmooth*>(created->getObject()));

    QVERIFY(!frame.plugins->getPlugin("OtherPlugin"));
    // Plug-in names are matched with case.
    QVERIFY(!frame.plugins->getPlugin(Foundation.toLower()));
    // Each plug-in hands out only its own modules, whereas createModule on the controller finds
    // one by id alone.
    QVERIFY(!frame.plugins->getPlugin(Strokes)->getModule(NetDelete));
    QVERIFY(!frame.plugins->getPlugin(Foundation)->getModule(NetSmooth));
    QVERIFY(!frame.plugins->createModule("ID_MODULE_OTHER"));
    // A pointer that is not null but never followed: the test can pass only if createItem resets
    // it to null for an unknown type.
    IKcCanvasItem* item = reinterpret_cast<IKcCanvasItem*>(&frame);
    frame.plugins->createItem("ID_ITEM_OTHER", {}, item);
    QVERIFY(!item);

    QJsonObject properties;
    frame.switcher->switchModule("ID_ITEM_STROKE_LASER", frame.canvas, properties);
    QVERIFY(!frame.switcher->getModuleHandle("ID_ITEM_STROKE_LASER"));
    frame.usePen("#000000", 3);
    QVERIFY(frame.switcher->getModuleHandle(Pen));
    // The plug-ins do offer the eraser, but a handle exists only for a tool that has been switched
    // to.
    QVERIFY(!frame.switcher->getModuleHandle(Eraser));

    IKcFrameUserActionsController* userActions
        = Slatecore::KcSlatecoreFactory::getFrameUserActionController(nullptr, &frame.owner);
    QVERIFY(userActions);
    QCOMPARE(userActions->getObject()->parent(), &frame.owner);
    // The result must be the interface's address, which with several base classes need not be the
    // address of the QObject.
    QCOMPARE(userActions->getObject()->qt_metacast("com.zqt.deVidarIdoru.IKcFrameUserActionsController/1.0"),
             static_cast<void*>(userActions));

    // A plug-in whose path has another base name is not loaded.
    Frame other(1);
    // A fresh controller knows none of the plug-ins loaded by the frame's own one, so finding
    // nothing here depends on this load alone.
    IKcFramePluginsController* empty = Slatecore::KcSlatecoreFactory::getFramePluginsController(&other.owner);
    empty->loadPlugins({"./Slides.dll"});
    QVERIFY(!empty->getPlugin(Foundation));
    QVERIFY(!empty->getPlugin(Strokes));
}

void TestSlatecore::pluginActionsDriveTheTools()
{
    Frame frame(7);
    auto* manager = new Slatecore::KcActionManager(nullptr, &frame.owner);
    // Both registrations fill the same manager, where each action is then found under the id of
    // its tool.
    qobject_cast<IKcPluginStrokes*>(frame.plugins->getPlugin(Strokes)->getPluginObject())
        ->registerActions(frame.switcher, manager);
    qobject_cast<IKcPluginFoundation*>(frame.plugins->getPlugin(Foundation)->getPluginObject())
        ->registerActions(frame.switcher, manager, frame.canvas);
    IKcAction* pen = manager->getAction(Pen);
    IKcAction* eraser = manager->getAction(Eraser);
    IKcAction* deleteAll = manager->getAction("ID_ITEM_DELETE_ALL");
    QVERIFY(pen && eraser && deleteAll);
    QVERIFY(!manager->getAction("ID_ITEM_STROKE_LASER"));
    QCOMPARE(pen->getObject()->qt_metacast("com.zqt.deVidarIdoru.IKcAction/1.0"), static_cast<void*>(pen));
    QCOMPARE(qobject_cast<IKcAction*>(pen->getObject()), pen);
    QCOMPARE(manager->qt_metacast("com.zqt.deVidarIdoru.IKcActionsManager/1.0"),
             static_cast<void*>(static_cast<Slatecore::IKcActionsManager*>(manager)));
    QCOMPARE(qobject_cast<IKcActionManager*>(manager), static_cast<IKcActionManager*>(manager));

    // Without an own canvas the pen follows the caller's scenario pointer, as it is when triggered.
    Slatecore::KcFrameScenario scenario;
    scenario.setCurrentCanvas(frame.canvas);
    Slatecore::IKcScenario* current = nullptr;
    auto* base = dynamic_cast<Slatecore::KcBaseCustomAction*>(pen);
    QVERIFY(base);
    // The pen keeps hold of the variable, not its present value: setting current later is enough
    // without another call. The variable must therefore outlive any trigger that reads it.
    base->setScenario(current);
    pen->triggerAction();
    // With no scenario there is no canvas to draw on, so the trigger must leave the switcher
    // untouched.
    QVERIFY(!frame.switcher->getModuleHandle(Pen));
    current = &scenario;
    pen->triggerAction();
    QVERIFY(frame.switcher->getModuleHandle(Pen));

    // The canvas window's set-up: a double width and a colour that is no colour text.
    pen->setCanvas(frame.canvas);
    pen->getObject()->setProperty("From", "APP");
    pen->getObject()->setProperty("Width", 4.5);
    pen->getObject()->setProperty("Color", 3);
    pen->triggerAction();
    frame.drawWithMouse({{10, 10}, {50, 50}});
    // The number 3 given as colour is not usable, so the pen draws in black.
    QCOMPARE(frame.center.posted.first().value("Color").toString(), QString("000000"));
    QCOMPARE(frame.center.posted.first().value("Width").toDouble(), 4.5);

    // The pen box's choices reach the pen at once.
    frame.center.posted.clear();
    // The pen is not triggered again, so these changes must reach the active module directly. The
    // colour is reported in lower case, and the whole number 8 is taken as a width like 4.5 was.
    pen->getObject()->setProperty("Color", "#FF1000");
    pen->getObject()->setProperty("Width", 8);
    frame.drawWithMouse({{10, 100}, {50, 150}});
    QCOMPARE(frame.center.posted.first().value("Color").toString(), QString("ff1000"));
    QCOMPARE(frame.center.posted.first().value("Width").toDouble(), 8.0);
    QCOMPARE(frame.items().size(), 2);

    eraser->triggerAction();
    // The point (30, 30) lies on the first stroke, which runs from (10, 10) to (50, 50). The
    // second starts at y = 100 and must survive.
    frame.drawWithMouse({{30, 30}, {30, 31}});
    QCOMPARE(frame.items().size(), 1);
    deleteAll->triggerAction();
    QVERIFY(frame.items().isEmpty());
}

// The frame builds the framework's user-action controller again for itself; with both libraries in
// one process, each must keep its own class or one library's code would run as the other's.
void TestSlatecore::userActionControllersStayApart()
{
    QObject owner;
    IKcFrameUserActionsController* frame = Slatecore::KcSlatecoreFactory::getFrameUserActionController(nullptr, &owner);
    IKcFrameUserActionsController* framework = KcSlatecoreFactory::getFrameUserActionController(nullptr, &owner);
    // The addresses of the meta-objects are compared: one shared address would mean that both
    // libraries ended up with the same class.
    QVERIFY(frame->getObject()->metaObject() != framework->getObject()->metaObject());
    QCOMPARE(framework->getObject()->metaObject()->className(), "KcFrameUserActionController");
}

QTEST_MAIN(TestSlatecore)
#include "tst_slatecore.moc"
