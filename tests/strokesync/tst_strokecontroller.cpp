/*
 * Drives KcNetStrokeController with JSON stroke batches against a frame made of plug-ins loaded
 * from disk and a one-page canvas, then compares the page's items as text. Commands are written in
 * a short notation that batch() turns into JSON text and objects() into what recvStrokeData()
 * takes; Frame::pageItems() reads the outcome back. Other tests cover binding codes, a canvas
 * destroyed while a stroke is open, and sending, where mouse strokes on the view reach a recording
 * event centre from another thread. A controller has to be bound with initController() before it
 * accepts batches.
 */
#include "ikccanvas.h"
#include "ikccanvasitem.h"
#include "ikccanvaspage.h"
#include "ikcframepluginscontroller.h"
#include "ikceventcenter.h"
#include "ikcmodule.h"
#include "ikcplugin.h"
#include "ikcswitchmodulecontroller.h"
#include "ikcpluginfoundation.h"
#include "kcframefactory.h"
#include "kcnetstrokecontroller.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// A whiteboard frame with both plug-ins and one page.
struct Frame
{
    // The paths are relative, so they resolve only because initTestCase() moves the working
    // directory to the program's own folder. binding() passes shorter lists to leave a plug-in
    // out.
    explicit Frame(const QStringList& pluginFiles = {"./Foundation.dll", "./Strokes.dll"})
    {
        plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(&owner);
        plugins->loadPlugins(pluginFiles);
        // Without the Foundation plug-in there is no canvas: the pointer stays null, and
        // pageItems() must not be called on such a frame.
        if (IKcPlugin* plugin = plugins->getPlugin("FoundationPlugin")) {
            canvas = qobject_cast<IKcPluginFoundation*>(plugin->getPluginObject())->getCanvas();
            canvas->initCanvasState(1, 1);
        }
    }

    // Each page item as "ID colour x,y x,y ...", in the page's order.
    QString pageItems()
    {
        QList<IKcCanvasItem*> items;
        canvas->currentPage()->getItems(items);
        QStringList lines;
        for (IKcCanvasItem* item : qAsConst(items)) {
            QJsonObject json;
            item->toJson(json);
            QStringList line{json["ID"].toString(), json["Color"].toString()};
            // Points is a flat array of alternating x and y, so [20, 10, 22, 10.5] becomes "20,10
            // 22,10.5". The loop condition skips a last x that has no y.
            const QJsonArray points = json["Points"].toArray();
            for (int i = 0; i + 1 < points.size(); i += 2)
                line << QStringLiteral("%1,%2").arg(points[i].toDouble()).arg(points[i + 1].toDouble());
            lines << line.join(' ');
        }
        // An empty page gives an empty string, which is what the rows expecting "" compare with.
        return lines.join(" | ");
    }

    // The other two members are plain pointers that the frame never deletes itself.
    // canvasDestroyedDuringAStroke() counts on the canvas going away when this object is destroyed
    // with the frame.
    QObject owner;
    IKcFramePluginsController* plugins = nullptr;
    IKcCanvas* canvas = nullptr;
};

// The Strokes plug-in without its network pen.
class PenlessPlugin : public IKcPlugin
{
public:
    explicit PenlessPlugin(IKcPlugin* real)
        : m_real(real)
    {
    }
    QString pluginName() override { return m_real->pluginName(); }
    // Null for every id: the plug-in is found but its pen is not, which is the case
    // initController() reports as -3.
    IKcModule* getModule(const QString&) override { return nullptr; }
    QObject* getPluginObject() override { return m_real->getPluginObject(); }

private:
    // Null in the binding() row that loads no Strokes plug-in. The wrapper is still built there,
    // but that row uses the frame's own controller, so nothing is forwarded through this pointer.
    IKcPlugin* m_real;
};

// A plug-ins controller whose Strokes plug-in has no network pen.
class PenlessPlugins : public IKcFramePluginsController
{
public:
    explicit PenlessPlugins(IKcFramePluginsController* real)
        : m_real(real)
        , m_strokes(real->getPlugin("StrokesPlugin"))
    {
    }
    void loadPlugins(QStringList paths) override { m_real->loadPlugins(paths); }
    IKcPlugin* getPlugin(const QString& name) override
    {
        // The pointer leads into this object, so the wrapper has to outlive whoever asked.
        // binding() therefore declares it before the controller.
        return name == "StrokesPlugin" ? &m_strokes : m_real->getPlugin(name);
    }
    IKcModule* createModule(const QString& id) override { return m_real->createModule(id); }
    void createItem(const QString& type, QJsonObject params, IKcCanvasItem*& item) override
    {
        m_real->createItem(type, params, item);
    }

private:
    IKcFramePluginsController* m_real;
    PenlessPlugin m_strokes;
};

// Keeps the batches handed to it, from the batching thread.
class BatchRecorder : public QObject, public IKcEventCenter
{
public:
    QObject* getObject() override { return this; }
    // Logs each command as type and uid, so a "D" of user 5 becomes "D/5". Positions are left out,
    // which keeps the expected text independent of how the view maps the mouse.
    void postStrokeCommand(const QJsonObject& batch) override
    {
        QMutexLocker lock(&m_mutex);
        for (const QJsonValue& command : batch.value("cmdarr").toArray())
            m_types << QStringLiteral("%1/%2").arg(command["m_type"].toString()).arg(command["uid"].toInt());
    }
    void setWebDataCommunite(IKcWebDataCommunite*) override {}
    void setNetStrokeController(IKcNetStrokeController*) override {}
    void requestHistoryData() override {}
    void requestWholeHistory() override {}
    void enterCourseRoom() override {}
    void exitCourseRoom() override {}
    IKcNetStrokeController* getNetStrokeController() override { return nullptr; }
    void setNetWorkStateMonitor(IKcNetWorkStateMonitor*) override {}
    void setNetCanvasOpen(bool) override {}

    QString types()
    {
        // The test thread polls this while batches may still be arriving, so the joined copy is
        // made under the lock.
        QMutexLocker lock(&m_mutex);
        return m_types.join(' ');
    }

private:
    QMutex m_mutex;
    QStringList m_types;
};

// The first point is pressed, the last released and those between are moves, so three points make
// one press, one move and one release. The list must not be empty.
void drawWithMouse(QWidget* viewport, const QVector<QPoint>& points)
{
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, points.first());
    for (int i = 1; i + 1 < points.size(); ++i) {
        // Built by hand so that the event carries the left button as held; the changed button is
        // NoButton, as Qt has it for moves.
        QMouseEvent move(QEvent::MouseMove, points.at(i), viewport->mapToGlobal(points.at(i)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the move is handled before the release that follows.
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, points.last());
}

// Text that does not parse as a JSON array gives an empty vector, so a typing error in a row's raw
// JSON replays nothing instead of failing here.
QVector<QJsonObject> objects(const QString& json)
{
    QVector<QJsonObject> out;
    for (const QJsonValue& value : QJsonDocument::fromJson(json.toUtf8()).array())
        out.append(value.toObject());
    return out;
}

// A batch scaled by 1 of stroke commands written as "D 7 3 10 20 ff0000", "M 7 3 11 21", "dels 7 3".
QString batch(const QStringList& commands, const QString& factors = R"("widthScale":1,"heightScale":1)")
{
    QStringList out;
    for (const QString& text : commands) {
        // Apart from "D", the number of words selects the form: "M 7 3 11 21" has five and carries
        // a position, "dels 7 3" has three and names a stroke, "del_ss 7" has two and names a
        // user, and "del_as" stands alone.
        const QStringList f = text.split(' ');
        // Tested first because only "D" carries a colour; it needs all six words. The numbers go
        // in unquoted and arrive as JSON numbers, while the colour is quoted.
        if (f[0] == "D")
            out << QStringLiteral(R"({"m_type":"D","uid":%1,"oid":%2,"x":%3,"y":%4,"Color":"%5"})").arg(f[1], f[2], f[3], f[4], f[5]);
        else if (f.size() == 5)
            out << QStringLiteral(R"({"m_type":"%1","uid":%2,"oid":%3,"x":%4,"y":%5})").arg(f[0], f[1], f[2], f[3], f[4]);
        else if (f.size() == 3)
            out << QStringLiteral(R"({"m_type":"%1","uid":%2,"oid":%3})").arg(f[0], f[1], f[2]);
        else if (f.size() == 2)
            out << QStringLiteral(R"({"m_type":"%1","uid":%2})").arg(f[0], f[1]);
        else
            out << QStringLiteral(R"({"m_type":"%1"})").arg(f[0]);
    }
    // The factors are pasted in as they are, so they must be valid JSON members. A row passes
    // "other":1 to leave both scales out.
    return QStringLiteral(R"([{"cmdarr":[%1],%2}])").arg(out.join(','), factors);
}

} // namespace

// Each test builds its own frame, so no page carries over. Qt Test runs the slots in declaration
// order, and the one that also binds the process-wide controller comes last.
class TstStrokeController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QDir::setCurrent(QCoreApplication::applicationDirPath()); }
    void replay_data();
    void replay();
    void receivingBeforeBinding();
    void deleteOneStroke_data();
    void deleteOneStroke();
    void binding_data();
    void binding();
    void sendingLocalStrokes();
    void strokeHandedToThePageOutlivesClears();
    void canvasDestroyedDuringAStroke();
};

// Each row gives the batches, one recvStrokeData() call apiece, and the page expected after the
// last. An item's ID reads "V1:" followed by uid and oid, and a colour sent as ff0000 comes back
// with its alpha, as #ffff0000.
void TstStrokeController::replay_data()
{
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QString>("page");
    const QString twoStrokes7 = batch({"D 7 3 1 1 ff0000", "U 7 3 2 2", "D 7 4 5 5 00ff00", "U 7 4 6 6"});
    const QString stroke8 = batch({"D 8 1 9 9 0000ff", "U 8 1 9 8"});
    // x is multiplied by widthScale and y by heightScale: the move to 11,21 lands on 11 * 2 = 22
    // and 21 * 0.5 = 10.5.
    QTest::newRow("a full stroke, scaled")
        << QStringList{batch({"D 7 3 10 20 ff0000", "M 7 3 11 21", "U 7 3 12 22"}, R"("widthScale":2,"heightScale":0.5)")}
        << "V1:7,3 #ffff0000 20,10 22,10.5 24,11";
    QTest::newRow("M, U and R without D") << QStringList{batch({"M 7 3 1 1", "U 7 3 2 2", "R 7 3"})} << "";
    // The second "D" closes the first item at 2,2 and opens another under the same ID, so one
    // stroke can own several items.
    QTest::newRow("a second D continues the stroke")
        << QStringList{batch({"D 7 3 1 1 ff0000", "M 7 3 2 2", "D 7 3 5 5 ff0000", "U 7 3 6 6"})}
        << "V1:7,3 #ffff0000 1,1 2,2 | V1:7,3 #ffff0000 5,5 6,6";
    // The item keeps the point it had; the "M" after the "R" must add nothing.
    QTest::newRow("R ends a stroke") << QStringList{batch({"D 7 3 1 1 ff0000", "R 7 3", "M 7 3 4 4"})}
                                     << "V1:7,3 #ffff0000 1,1";
    // With neither factor present both positions land on 0,0, and the item is expected to hold
    // that point once.
    QTest::newRow("no factors replay at the origin")
        << QStringList{batch({"D 7 3 10 20 ff0000", "U 7 3 12 22"}, R"("other":1)")} << "V1:7,3 #ffff0000 0,0";
    // Each malformed command is followed by what would show it, had it been taken.
    QTest::newRow("unknown and malformed commands")
        << QStringList{stroke8, R"([{"cmdarr":[{"m_type":"Z","uid":7,"oid":3},
                       {"m_type":"D","uid":7,"oid":3,"x":"a","y":1,"Color":"ff0000"},{"m_type":"U","uid":7,"oid":3,"x":2,"y":2},
                       {"m_type":"D","uid":7,"oid":3.5,"x":1,"y":1,"Color":"ff0000"},{"m_type":"R","uid":7,"oid":0},
                       {"m_type":"D","uid":7,"x":1,"y":1,"Color":"ff0000"},{"m_type":"R","uid":7,"oid":0},
                       {"m_type":"D","uid":9,"oid":1,"x":1,"y":1,"Color":"ff0000"},{"m_type":"M","uid":9,"oid":1,"y":5},
                       {"m_type":"U","uid":9,"oid":1,"x":2,"y":2},
                       {"m_type":"del_os"},{"m_type":"del_ss","uid":"8"},5],"widthScale":1,"heightScale":1}])"}
        << "V1:8,1 #ff0000ff 9,9 9,8 | V1:9,1 #ffff0000 1,1 2,2";
    // Stroke 4 of the same user and the stroke of user 8 must both survive.
    QTest::newRow("dels removes one stroke") << QStringList{twoStrokes7, stroke8, batch({"dels 7 3"})}
                                             << "V1:7,4 #ff00ff00 5,5 6,6 | V1:8,1 #ff0000ff 9,9 9,8";
    // The uid names the user who is spared, the reverse of del_ss in the next row.
    QTest::newRow("del_os keeps the user's strokes") << QStringList{twoStrokes7, stroke8, batch({"del_os 7"})}
                                                     << "V1:7,3 #ffff0000 1,1 2,2 | V1:7,4 #ff00ff00 5,5 6,6";
    QTest::newRow("del_ss removes the user's strokes") << QStringList{twoStrokes7, stroke8, batch({"del_ss 7"})}
                                                       << "V1:8,1 #ff0000ff 9,9 9,8";
    // The "M" and "U" after the clear belong to a stroke that is no longer known, so they must not
    // bring it back.
    QTest::newRow("del_as during a stroke forgets it")
        << QStringList{twoStrokes7, batch({"D 8 1 9 9 0000ff", "del_as", "M 8 1 3 3", "U 8 1 4 4"})} << "";
    const QString twoPartStroke = batch({"D 7 3 1 1 ff0000", "M 7 3 2 2", "D 7 3 5 5 ff0000", "U 7 3 6 6"});
    // "history:" marks a fetched history, which may repeat what the page shows.
    QTest::newRow("a history draws no shown stroke again")
        << QStringList{twoPartStroke, stroke8,
                       "history:" + batch({"D 7 3 1 1 ff0000", "M 7 3 2 2", "D 7 3 5 5 ff0000", "U 7 3 6 6",
                                           "D 8 1 9 9 0000ff", "U 8 1 9 8", "D 9 2 3 3 00ff00", "U 9 2 4 4"})}
        << "V1:7,3 #ffff0000 1,1 2,2 | V1:7,3 #ffff0000 5,5 6,6 | V1:8,1 #ff0000ff 9,9 9,8 | "
           "V1:9,2 #ff00ff00 3,3 4,4";
    // The same batch twice without the history mark gives two items: only a history is checked
    // against what the page shows.
    QTest::newRow("live batches draw what they carry") << QStringList{stroke8, stroke8}
                                                       << "V1:8,1 #ff0000ff 9,9 9,8 | V1:8,1 #ff0000ff 9,9 9,8";
    // The check looks at what is shown now, not at what was ever received, so a stroke removed by
    // "dels" is drawn again.
    QTest::newRow("a history draws a deleted stroke")
        << QStringList{stroke8, batch({"dels 8 1"}), "history:" + stroke8} << "V1:8,1 #ff0000ff 9,9 9,8";
    // A batch stored late is fetched after the one stored next: a stroke's later commands can
    // come before its start.
    const QString strokeEnd = batch({"M 7 3 2 2", "U 7 3 3 3"}, R"("widthScale":2,"heightScale":2)");
    // The waiting points keep their factor of 2, so 2,2 and 3,3 become 4,4 and 6,6, while the
    // start keeps its own factor of 1. Stroke 8 comes first because it was drawn while the other
    // still waited.
    QTest::newRow("later commands wait for their start, with their own factors")
        << QStringList{strokeEnd, stroke8, batch({"D 7 3 1 1 ff0000"})}
        << "V1:8,1 #ff0000ff 9,9 9,8 | V1:7,3 #ffff0000 1,1 4,4 6,6";
    // The waiting end completes the stroke at 4,4 and 6,6, so the history's own unscaled 2,2 and
    // 3,3 must not be added after it.
    QTest::newRow("a history's start brings what waited")
        << QStringList{strokeEnd, "history:" + batch({"D 7 3 1 1 ff0000", "M 7 3 2 2", "U 7 3 3 3"})}
        << "V1:7,3 #ffff0000 1,1 4,4 6,6";
    QTest::newRow("late commands of a finished stroke are dropped")
        << QStringList{batch({"D 7 3 1 1 ff0000", "U 7 3 2 2"}), batch({"M 7 3 5 5", "U 7 3 6 6"})}
        << "V1:7,3 #ffff0000 1,1 2,2";
    // Had the waiting commands survived the clear, 4,4 and 6,6 would show between 1,1 and 8,8.
    QTest::newRow("del_as forgets what waited")
        << QStringList{strokeEnd, batch({"del_as"}), batch({"D 7 3 1 1 ff0000"}), batch({"U 7 3 8 8"})}
        << "V1:7,3 #ffff0000 1,1 8,8";
    // The first item is already on the page when "dels" removes it, and the second is still open
    // when "del_as" comes. Stroke 8 shows that the controller goes on working.
    QTest::newRow("a second D, dels of it, then del_as")
        << QStringList{batch({"D 7 3 1 1 ff0000", "D 7 3 5 5 ff0000", "dels 7 3", "del_as"}), stroke8}
        << "V1:8,1 #ff0000ff 9,9 9,8";
}

void TstStrokeController::replay()
{
    QFETCH(QStringList, batches);
    QFETCH(QString, page);
    Frame frame;
    KcNetStrokeController controller;
    // 5 is the local user's uid; the rows use 7, 8 and 9 for remote users. Receiving needs no
    // event centre, hence the null.
    QCOMPARE(controller.initController(5, frame.plugins, frame.canvas, nullptr), 0);
    const QString historyMark = QStringLiteral("history:");
    // All batches go to one controller, so open strokes and waiting commands carry over from one
    // to the next.
    for (const QString& json : qAsConst(batches)) {
        // The mark is not JSON and has to be cut off before parsing.
        const bool history = json.startsWith(historyMark);
        QCOMPARE(controller.recvStrokeData(objects(history ? json.mid(historyMark.size()) : json), history), 0);
    }
    QCOMPARE(frame.pageItems(), page);
}

void TstStrokeController::receivingBeforeBinding()
{
    Frame frame;
    KcNetStrokeController controller;
    // The frame is complete, but the controller was never given it, so the call must fail and
    // leave the page empty.
    QCOMPARE(controller.recvStrokeData(objects(batch({"D 7 3 1 1 ff0000", "U 7 3 2 2"})), false), -1);
    QCOMPARE(controller.setNetDeleteOption(1), -1);
    QCOMPARE(frame.pageItems(), QString());
}

void TstStrokeController::deleteOneStroke_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("isStroke");
    QTest::addColumn<bool>("removed");
    QTest::newRow("its stroke") << "V1:7,3" << true << true;
    // Text after the oid does not prevent the match, as long as it does not continue the number;
    // see the row with 33.
    QTest::newRow("only the start is anchored") << "V1:7,3x" << true << true;
    QTest::newRow("lower-case v") << "v1:7,3" << true << false;
    // "V1:7,33" begins with "V1:7,3", so a plain prefix test would wrongly remove stroke 33.
    QTest::newRow("another oid") << "V1:7,33" << true << false;
    QTest::newRow("not a stroke") << "V1:7,3" << false << false;
}

// "dels 7 3" against one item of the page whose "ID" and "isStroke" are set as the row says.
void TstStrokeController::deleteOneStroke()
{
    QFETCH(QString, id);
    QFETCH(bool, isStroke);
    QFETCH(bool, removed);
    Frame frame;
    KcNetStrokeController controller;
    QCOMPARE(controller.initController(5, frame.plugins, frame.canvas, nullptr), 0);
    // Only supplies an item to relabel. The "U" finishes the stroke, so no open stroke is involved
    // in the deletion.
    controller.recvStrokeData(objects(batch({"D 1 1 1 1 ff0000", "U 1 1 2 2"})), false);
    QList<IKcCanvasItem*> items;
    frame.canvas->currentPage()->getItems(items);
    QCOMPARE(items.size(), 1);
    items.first()->getObject()->setProperty("ID", id);
    items.first()->getObject()->setProperty("isStroke", isStroke);
    controller.recvStrokeData(objects(batch({"dels 7 3"})), false);
    // The page held exactly one item, so an empty page means that this item was removed.
    QCOMPARE(frame.pageItems().isEmpty(), removed);
}

// Each failing row takes away one thing that initController() needs and names the code expected
// for it.
void TstStrokeController::binding_data()
{
    QTest::addColumn<QStringList>("pluginFiles");
    QTest::addColumn<bool>("penless");
    QTest::addColumn<bool>("noController");
    QTest::addColumn<int>("code");
    const QStringList both{"./Foundation.dll", "./Strokes.dll"};
    QTest::newRow("bound") << both << false << false << 0;
    QTest::newRow("no plug-ins controller") << both << false << true << -1;
    QTest::newRow("no Strokes plug-in") << QStringList{"./Foundation.dll"} << false << false << -2;
    QTest::newRow("no network pen") << both << true << false << -3;
    // The frame's canvas comes from this plug-in, so initController() receives a null canvas here
    // as well.
    QTest::newRow("no Foundation plug-in") << QStringList{"./Strokes.dll"} << false << false << -5;
}

void TstStrokeController::binding()
{
    QFETCH(QStringList, pluginFiles);
    QFETCH(bool, penless);
    QFETCH(bool, noController);
    QFETCH(int, code);
    Frame frame(pluginFiles);
    PenlessPlugins withoutPen(frame.plugins);
    IKcFramePluginsController* plugins = noController ? nullptr : penless ? &withoutPen : frame.plugins;
    KcNetStrokeController controller;
    QCOMPARE(controller.initController(5, plugins, frame.canvas, nullptr), code);
    // A failed binding must leave the controller as if it had never been bound: both calls then
    // answer -1, as in receivingBeforeBinding().
    QCOMPARE(controller.recvStrokeData(objects(batch({"del_as"})), false), code == 0 ? 0 : -1);
    QCOMPARE(controller.setNetDeleteOption(1), code == 0 ? 0 : -1);
}

// A second "D" hands the first item to the page; a "dels" takes it off the page (which keeps it
// for undo) and a later clear must not free it.
void TstStrokeController::strokeHandedToThePageOutlivesClears()
{
    Frame frame;
    KcNetStrokeController controller;
    QCOMPARE(controller.initController(5, frame.plugins, frame.canvas, nullptr), 0);
    controller.recvStrokeData(objects(batch({"D 7 3 1 1 ff0000", "D 7 3 5 5 ff0000"})), false);
    QList<IKcCanvasItem*> items;
    frame.canvas->currentPage()->getItems(items);
    // Two "D" commands but one item: the second stroke is still open and not yet among the page's
    // items.
    QCOMPARE(items.size(), 1);
    // QPointer turns null when its object is destroyed, so the last check can tell a removed item
    // from a freed one.
    QPointer<QObject> handedOver = items.first()->getObject();
    controller.recvStrokeData(objects(batch({"dels 7 3", "del_as"})), false);
    QCOMPARE(frame.pageItems(), QString());
    QVERIFY(handedOver);
}

void TstStrokeController::canvasDestroyedDuringAStroke()
{
    // Held by pointer so that the frame can be destroyed while the controller is still alive.
    auto frame = std::make_unique<Frame>();
    {
        KcNetStrokeController controller;
        QCOMPARE(controller.initController(5, frame->plugins, frame->canvas, nullptr), 0);
        QCOMPARE(controller.getCanvas(), frame->canvas);
        // No "U" follows, so the stroke is open when the canvas goes.
        controller.recvStrokeData(objects(batch({"D 7 3 1 1 ff0000", "M 7 3 2 2"})), false);
        frame.reset();
        QCOMPARE(controller.getCanvas(), nullptr);
        // The controller stays bound and answers 0 without a canvas. The commands continue,
        // finish, start and clear a stroke, so each of these paths runs with the canvas gone.
        QCOMPARE(controller.recvStrokeData(objects(batch({"M 7 3 3 3", "U 7 3 4 4", "D 7 4 1 1 ff0000", "del_as"})), false), 0);
        controller.deleteOthers(7);
    }
    // The process's controller keeps the same pointer and ends at exit.
    Frame next;
    // The stroke begun below is left open, and the frame ends with this function, so the
    // process-wide controller outlives its canvas until exit.
    QCOMPARE(KcNetStrokeController::instance()->initController(5, next.plugins, next.canvas, nullptr), 0);
    KcNetStrokeController::instance()->recvStrokeData(objects(batch({"D 7 3 1 1 ff0000"})), false);
}

void TstStrokeController::sendingLocalStrokes()
{
    Frame frame;
    QAbstractScrollArea* view = frame.canvas->getView();
    view->resize(400, 300);
    view->show();
    IKcSwitchModuleController* switcher = Slatecore::KcSlatecoreFactory::getFrameSwitchModuleController(&frame.owner);
    switcher->setPluginsController(frame.plugins);
    QJsonObject pen{{"Color", "#ff0000"}, {"Width", 3}};
    switcher->switchModule("ID_ITEM_STROKE_SMOOTH", frame.canvas, pen);
    // Declared before the controller and so destroyed after it, because the batching thread posts
    // to it.
    BatchRecorder center;
    KcNetStrokeController controller;
    // 1 means there was nothing to stop. The end of the test expects 0 for the call that really
    // stops and 1 again for a repeat.
    QCOMPARE(controller.stopSending(), 1);
    QCOMPARE(controller.initController(5, frame.plugins, frame.canvas, &center), 0);
    const QVector<QPoint> stroke{{20, 20}, {40, 30}, {60, 40}};
    drawWithMouse(view->viewport(), stroke);
    // Batches arrive from another thread some time after the drawing, so the comparison is retried
    // until it holds or times out.
    QTRY_COMPARE(center.types(), QString("D/5 M/5 U/5"));
    // The stroke drawn while sending is off must not be sent later either: three strokes are
    // drawn, but the final text holds six commands, not nine.
    controller.setSendEnabled(false);
    drawWithMouse(view->viewport(), stroke);
    controller.setSendEnabled(true);
    drawWithMouse(view->viewport(), stroke);
    QTRY_COMPARE(center.types(), QString("D/5 M/5 U/5 D/5 M/5 U/5"));
    QCOMPARE(controller.stopSending(), 0);
    QCOMPARE(controller.stopSending(), 1);
}

// Creates the application object before the tests run, which the widgets need. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstStrokeController)
#include "tst_strokecontroller.moc"
