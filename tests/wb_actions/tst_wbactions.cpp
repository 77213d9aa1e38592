/*
 * Tests the whiteboard actions made by KcControllerActionFactory, mostly by comparing the exact
 * lines that the recording frame writes into a log. A slot ending in _data fills the table for the
 * slot of the same name, which builds a new Bench for each row, acts on the action and compares
 * log and properties, so order and surplus calls usually count. An action keeps a reference to the
 * scenario pointer of the Bench, so assigning that pointer later changes what an existing action
 * sees. The last function leaves the recorders and draws on a canvas loaded from plugins.
 */
#include "kccontrolleractionfactory.h"
#include "kcroamingpropertyaction.h"
#include "kctextparacenterstrokeaction.h"
#include "kcwhiteboardactionbase.h"
#include "kcwhiteboardactionmanager.h"
#include "recordingframe.h"

#include "ikccanvasitem.h"
#include "ikccanvasoptions.h"
#include "ikcframepluginscontroller.h"
#include "ikcplugin.h"
#include "ikcpluginfoundation.h"
#include "kcframefactory.h"
#include "kcframescenario.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QtTest>

#include <functional>

using namespace ControllerAction;

namespace {

// Interface ids handed to qt_metacast, which compares them as exact text. If the declared id
// changes, its version part included, the cast gives null.
const char* const WhiteboardActionIid = "com.zqt.deVidarIdoru.IKcAction/1.0";
const char* const WhiteboardManagerIid = "com.zqt.deVidarIdoru.IKcActionsManager/1.0";
const QString Smooth = QStringLiteral("ID_ITEM_STROKE_SMOOTH");

using Maker = std::function<IKcAction*(IKcSwitchModuleController*, QObject*)>;

// Pairs each pen id with its factory function. The map is built once and iterates in key order.
// Looking up an id that is not in it yields an empty Maker, and calling that throws
// std::bad_function_call.
const QMap<QString, Maker>& penMakers()
{
    static const QMap<QString, Maker> makers{
        {"ID_ITEM_STROKE_SMOOTH", &KcControllerActionFactory::getSmoothStrokeAction},
        {"ID_ITEM_STROKE_CHALK", &KcControllerActionFactory::getChalkStrokeAction},
        {"ID_ITEM_STROKE_BRUSH", &KcControllerActionFactory::getBrushStrokeAction},
        {"ID_ITEM_STROKE_FLUORESCENT", &KcControllerActionFactory::getFluorescentStrokeAction},
        {"ID_ITEM_STROKE_LASER", &KcControllerActionFactory::getLaserStrokeAction},
        {"ID_ITEM_STROKE_PAI", &KcControllerActionFactory::getPaiStrokeAction},
        {"ID_ITEM_STROKE_TEXTURE", &KcControllerActionFactory::getTextureStrokeAction},
        {"ID_ITEM_STROKE_STAMP", &KcControllerActionFactory::getStampStrokeAction},
        {"ID_ITEM_GEOMETRY_FREEHAND", &KcControllerActionFactory::getGeometryFreeHandAction},
        {"ID_ITEM_STROKE_GESTURE", &KcControllerActionFactory::getGestureStrokeAction},
    };
    return makers;
}

// Malformed or empty text gives an empty object and no error, so a typing mistake in a row shows
// up as absent keys.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Reaches the common base through the QObject, since the scenario setter taking the Slatecore
// pointer is called there. The result is null for an object of another class, and the tests use it
// unchecked.
KcBaseCustomAction* baseOf(IKcAction* action)
{
    return dynamic_cast<KcBaseCustomAction*>(action->getObject());
}

// The recording frame with a scenario whose current canvas is "scene", an own canvas "own",
// and a statistics action.
struct Bench
{
    // Sets the scenario's canvas but leaves current null, so each test starts with no scenario
    // visible to its actions.
    Bench() : switcher(&log), ownCanvas("own", 3, &log), sceneCanvas("scene", 3, &log), statistics(&log), text(&log)
    {
        scenario.canvas = &sceneCanvas;
    }

    // Makes a pen owned by owner and starts logging its signals. With withController false the
    // factory gets a null controller.
    IKcAction* pen(const QString& id, bool withController = true)
    {
        IKcAction* action = penMakers().value(id)(withController ? &switcher : nullptr, &owner);
        // Attached after construction, so signals sent while the pen is built are not logged.
        // Replacing the listener also ends the logging of the pen made before.
        signalLog.reset(new SignalLog(action->getObject(), &log));
        return action;
    }

    // Hands over the pointer variable itself, by reference. It can be called while current is
    // still null; a later showScenario() then takes effect without another call.
    void useScenario(IKcAction* action) { baseOf(action)->setScenario(current); }
    void showScenario() { current = &scenario; }

    // Declared first and so destroyed last: the actions it owns outlive the log, the canvases and
    // the switcher. Their destructors must not call into the frame.
    QObject owner;
    QStringList log;
    RecordingSwitcher switcher;
    RecordingCanvas ownCanvas;
    RecordingCanvas sceneCanvas;
    RecordingScenario scenario;
    Slatecore::IKcScenario* current = nullptr;
    RecordingStatistics statistics;
    RecordingTextController text;
    // Declared last and so destroyed first, which ends the logging before the log itself goes.
    std::unique_ptr<SignalLog> signalLog;
};

// The two lines that a trigger sends to a bound statistics action. For the smooth pen the first
// holds {"pentype":"ID_ITEM_STROKE_SMOOTH","scenario":""}; the scenario is empty because no caller
// sets one.
QStringList statisticsReport(const QString& id)
{
    return {"statistics.setPropertyInfo {\"pentype\":\"" + id + "\",\"scenario\":\"\"}", "statistics.triggerAction"};
}

} // namespace

class TestWbActions : public QObject
{
    Q_OBJECT

private slots:
    void penDefaults_data();
    void penDefaults();
    void penPropertySet_data();
    void penPropertySet();
    void penSetters_data();
    void penSetters();
    void penTrigger_data();
    void penTrigger();
    void penEvents_data();
    void penEvents();
    void penResources_data();
    void penResources();
    void triggerWithObject();
    void pixelEraserWidthFollowsScale_data();
    void pixelEraserWidthFollowsScale();
    void erasersAndSelection();
    void deleteAllAndUndo_data();
    void deleteAllAndUndo();
    void slides_data();
    void slides();
    void roamingProperties();
    void roamingReduce_data();
    void roamingReduce();
    void textParagraph();
    void castsByWhiteboardIds();
    void onTheRealFrame();
};

// The info column is the compact JSON under "property", with sorted keys; the properties column
// lists the same state as Qt properties, where a colour is a QColor and not text.
void TestWbActions::penDefaults_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QVariantMap>("properties");
    const QColor black(Qt::black);
    QTest::newRow("smooth") << "ID_ITEM_STROKE_SMOOTH" << R"({"Color":"#000000","DashStyle":"SolidLine","Width":5})"
                            << QVariantMap{{"Width", 5}, {"Color", black}, {"DashStyle", "SolidLine"}};
    QTest::newRow("chalk") << "ID_ITEM_STROKE_CHALK" << R"({"Color":"#eeeeee","DashStyle":"SolidLine","Width":5})"
                           << QVariantMap{{"Width", 5}, {"Color", QColor("#eeeeee")}, {"DashStyle", "SolidLine"}};
    QTest::newRow("brush") << "ID_ITEM_STROKE_BRUSH" << R"({"Color":"#000000","Width":5})"
                           << QVariantMap{{"Width", 5}, {"Color", black}};
    QTest::newRow("fluorescent") << "ID_ITEM_STROKE_FLUORESCENT" << R"({"Color":"#ffff3a","Opacity":0.5,"Width":15})"
                                 << QVariantMap{{"Width", 15}, {"Color", QColor("#ffff3a")}, {"Opacity", 0.5}};
    // BlinkTime is a double as a property, yet 1.0 is written to JSON as 1.
    QTest::newRow("laser") << "ID_ITEM_STROKE_LASER" << R"({"BlinkTime":1,"Color":"#ff1d11","Width":15})"
                           << QVariantMap{{"Width", 15}, {"Color", QColor("#ff1d11")}, {"BlinkTime", 1.0}};
    QTest::newRow("pai") << "ID_ITEM_STROKE_PAI" << R"({"Cap":"ID_KC_EDIT_STROKE_PAI01","Color":"#000000","Width":5})"
                         << QVariantMap{{"Width", 5}, {"Color", black}, {"Cap", "ID_KC_EDIT_STROKE_PAI01"}};
    // The JSON key is "resource" while the Qt property is "Resource". The path has no folder
    // because these rows expect that no imageDir search path is set.
    QTest::newRow("texture") << "ID_ITEM_STROKE_TEXTURE"
                             << R"({"Width":5,"resource":"file:///ID_KC_EDIT_STROKE_TEXTURE01.jpg"})"
                             << QVariantMap{{"Width", 5}, {"Resource", "file:///ID_KC_EDIT_STROKE_TEXTURE01.jpg"}};
    QTest::newRow("stamp") << "ID_ITEM_STROKE_STAMP"
                           << R"({"Color":"#000000","Width":30,"resource":"file:///ID_KC_EDIT_STROKE_STAMP01.png"})"
                           << QVariantMap{{"Width", 30}, {"Color", black},
                                          {"Resource", "file:///ID_KC_EDIT_STROKE_STAMP01.png"}};
    QTest::newRow("geometry") << "ID_ITEM_GEOMETRY_FREEHAND"
                              << R"({"Color":"#000000","DashStyle":"SolidLine","RecognitionTime":1,"Width":5})"
                              << QVariantMap{{"Width", 5}, {"Color", black}, {"DashStyle", "SolidLine"},
                                             {"RecognitionTime", 1}};
    // The gesture pen has no properties of its own, so its JSON starts empty.
    QTest::newRow("gesture") << "ID_ITEM_STROKE_GESTURE" << "{}" << QVariantMap{};
}

// Checks a pen straight from the factory, before any setter or trigger: owner, ID, translated
// text, JSON and single properties.
void TestWbActions::penDefaults()
{
    QFETCH(QString, id);
    QFETCH(QString, info);
    QFETCH(QVariantMap, properties);
    Bench bench;
    IKcAction* action = bench.pen(id);
    QObject* object = action->getObject();
    QCOMPARE(object->parent(), &bench.owner);
    QCOMPARE(object->property("ID").toString(), id);
    QCOMPARE(action->getAction()->text(), QObject::tr(id.toLatin1().constData()));
    QCOMPARE(compact(action->propertyInfo().value("property").toObject()), info);
    // Compares as QVariant, so the expected type matters as well: Width is an int and Opacity a
    // double.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        QCOMPARE(object->property(it.key().toLatin1().constData()), it.value());
    // Reading a new pen must neither call the frame nor emit a signal.
    QVERIFY(bench.log.isEmpty());
}

// An empty property column means that the object sent has no "property" key at all. The values
// column names the Qt properties to check, which can differ from the JSON in info.
void TestWbActions::penPropertySet_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("changeSignals");
    // The colour name "red" comes back as #ff0000, and the unknown key Extra is kept in the JSON.
    QTest::newRow("smooth") << "ID_ITEM_STROKE_SMOOTH" << R"({"Color":"red","Width":8,"DashStyle":"DotLine","Extra":1})"
                            << R"({"Color":"#ff0000","DashStyle":"DotLine","Extra":1,"Width":8})"
                            << QVariantMap{{"Color", QColor(Qt::red)}, {"Width", 8}, {"DashStyle", "DotLine"}} << 1;
    // The defaults stay, but the change signal is still sent once.
    QTest::newRow("smooth no property") << "ID_ITEM_STROKE_SMOOTH" << ""
                                        << R"({"Color":"#000000","DashStyle":"SolidLine","Width":5})"
                                        << QVariantMap{{"Width", 5}} << 1;
    // An unknown colour name gives an invalid QColor, whose name() is #000000, so JSON and
    // property differ. Width 2.5 is not a whole number, so reading it as an int gives 0.
    QTest::newRow("smooth bad colour and width") << "ID_ITEM_STROKE_SMOOTH" << R"({"Color":"nocolour","Width":2.5})"
                                                 << R"({"Color":"#000000","DashStyle":"SolidLine","Width":0})"
                                                 << QVariantMap{{"Color", QColor()}, {"Width", 0}} << 1;
    // JSON and property part ways here: the JSON takes DotLine while the DashStyle property stays
    // SolidLine.
    QTest::newRow("chalk keeps dash text") << "ID_ITEM_STROKE_CHALK" << R"({"Color":"#112233","Width":7,"DashStyle":"DotLine"})"
                                           << R"({"Color":"#112233","DashStyle":"DotLine","Width":7})"
                                           << QVariantMap{{"DashStyle", "SolidLine"}, {"Width", 7}} << 1;
    QTest::newRow("brush") << "ID_ITEM_STROKE_BRUSH" << R"({"Color":"#00ff00"})" << R"({"Color":"#00ff00","Width":5})"
                           << QVariantMap{{"Color", QColor(Qt::green)}} << 1;
    // Text where a number is expected reads as 0, so the default 0.5 is lost and not kept.
    QTest::newRow("fluorescent bad opacity") << "ID_ITEM_STROKE_FLUORESCENT" << R"({"Opacity":"half","Width":9})"
                                             << R"({"Color":"#ffff3a","Opacity":0,"Width":9})"
                                             << QVariantMap{{"Opacity", 0.0}} << 1;
    // The laser pen takes the new value without sending the change signal; keys that are not sent
    // keep their defaults.
    QTest::newRow("laser silent") << "ID_ITEM_STROKE_LASER" << R"({"BlinkTime":3})"
                                  << R"({"BlinkTime":3,"Color":"#ff1d11","Width":15})"
                                  << QVariantMap{{"BlinkTime", 3.0}} << 0;
    QTest::newRow("pai") << "ID_ITEM_STROKE_PAI" << R"({"Cap":"ID_KC_EDIT_STROKE_PAI02","DashStyle":"x"})"
                         << R"({"Cap":"ID_KC_EDIT_STROKE_PAI02","Color":"#000000","DashStyle":"x","Width":5})"
                         << QVariantMap{{"Cap", "ID_KC_EDIT_STROKE_PAI02"}} << 1;
    // The texture pen has no Color among its defaults, but a colour that is sent stays in its
    // JSON.
    QTest::newRow("texture") << "ID_ITEM_STROKE_TEXTURE" << R"({"resource":"file:///t.jpg","Color":"#123456"})"
                             << R"({"Color":"#123456","Width":5,"resource":"file:///t.jpg"})"
                             << QVariantMap{{"Resource", "file:///t.jpg"}} << 1;
    QTest::newRow("stamp") << "ID_ITEM_STROKE_STAMP" << R"({"resource":"file:///s.png","Width":12})"
                           << R"({"Color":"#000000","Width":12,"resource":"file:///s.png"})"
                           << QVariantMap{{"Resource", "file:///s.png"}, {"Width", 12}} << 1;
    // The reverse of the chalk pen: DotLine is replaced by SolidLine in the JSON too.
    QTest::newRow("geometry replaces dash text")
        << "ID_ITEM_GEOMETRY_FREEHAND" << R"({"DashStyle":"DotLine","RecognitionTime":3})"
        << R"({"Color":"#000000","DashStyle":"SolidLine","RecognitionTime":3,"Width":5})"
        << QVariantMap{{"DashStyle", "SolidLine"}, {"RecognitionTime", 3}} << 1;
    // The gesture pen stores everything it was sent, so the object with eventid, from and scenario
    // appears nested under "property" in its report.
    QTest::newRow("gesture keeps the whole object")
        << "ID_ITEM_STROKE_GESTURE" << R"({"Width":3})"
        << R"({"eventid":"ID_OTHER","from":"APP","property":{"Width":3},"scenario":"SC"})" << QVariantMap{} << 0;
}

// Sends one object with routing fields and an optional "property", then checks the fields, the
// JSON, the Qt properties and the log.
void TestWbActions::penPropertySet()
{
    QFETCH(QString, id);
    QFETCH(QString, property);
    QFETCH(QString, info);
    QFETCH(QVariantMap, values);
    QFETCH(int, changeSignals);
    Bench bench;
    IKcAction* action = bench.pen(id);
    QObject* object = action->getObject();
    QJsonObject set{{"eventid", "ID_OTHER"}, {"scenario", "SC"}, {"from", "APP"}};
    if (!property.isEmpty())
        set["property"] = parse(property.toUtf8().constData());
    action->setPropertyInfo(set);

    QCOMPARE(object->property("ID").toString(), QString("ID_OTHER"));
    QCOMPARE(object->property("Scenario").toString(), QString("SC"));
    QCOMPARE(object->property("From").toString(), QString("APP"));
    const QJsonObject reported = action->propertyInfo();
    QCOMPARE(compact(reported.value("property").toObject()), info);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QCOMPARE(object->property(it.key().toLatin1().constData()), it.value());
    // The first check counts the expected signal and the second counts all signal lines. Together
    // they rule out that the single setters' signals are sent as well.
    QCOMPARE(bench.log.count("signal signalStrokePropertyChange"), changeSignals);
    QCOMPARE(bench.log.filter("signal").size(), changeSignals);
    // Matches switchModule, getModuleHandle, updateModule and setModuleProperties alike: before a
    // trigger, a property set must not reach the frame.
    QCOMPARE(bench.log.filter("Module").size(), 0);

    // What propertyInfo() reports sets a fresh action of the kind to the same state.
    if (id == QLatin1String("ID_ITEM_STROKE_GESTURE"))
        return;
    // The gesture pen is left out above because it would wrap its own report in a further
    // "property" level each time.
    IKcAction* copy = bench.pen(id);
    copy->setPropertyInfo(reported);
    QCOMPARE(copy->propertyInfo(), reported);
}

// name and value go to setProperty; key and written give the JSON entry that must follow; stored
// is what the Qt property reads back, which may differ from value.
void TestWbActions::penSetters_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("written");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("smooth colour") << "ID_ITEM_STROKE_SMOOTH" << "Color" << QVariant(QColor(Qt::blue)) << "Color"
                                   << QJsonValue("#0000ff") << "signalStrokeChangColor" << QVariant(QColor(Qt::blue));
    QTest::newRow("smooth dash") << "ID_ITEM_STROKE_SMOOTH" << "DashStyle" << QVariant("DotLine") << "DashStyle"
                                 << QJsonValue("DotLine") << "signalStrokeChangDashStyle" << QVariant("DotLine");
    QTest::newRow("chalk width") << "ID_ITEM_STROKE_CHALK" << "Width" << QVariant(9) << "Width" << QJsonValue(9)
                                 << "signalStrokeChangWidth" << QVariant(9);
    QTest::newRow("brush colour") << "ID_ITEM_STROKE_BRUSH" << "Color" << QVariant(QColor(Qt::red)) << "Color"
                                  << QJsonValue("#ff0000") << "signalStrokeChangColor" << QVariant(QColor(Qt::red));
    QTest::newRow("fluorescent opacity") << "ID_ITEM_STROKE_FLUORESCENT" << "Opacity" << QVariant(0.3) << "Opacity"
                                         << QJsonValue(0.3) << "signalStrokeChangOpacity" << QVariant(0.3);
    // The fraction is cut off and not rounded: 2.9 is stored as 2.0 and written as 2.
    QTest::newRow("laser blink truncates") << "ID_ITEM_STROKE_LASER" << "BlinkTime" << QVariant(2.9) << "BlinkTime"
                                           << QJsonValue(2) << "signalStrokeChangBlinkTime" << QVariant(2.0);
    QTest::newRow("pai cap") << "ID_ITEM_STROKE_PAI" << "Cap" << QVariant("C2") << "Cap" << QJsonValue("C2")
                             << "signalStrokeChangCap" << QVariant("C2");
    // Qt property "Resource", JSON key "resource": the one row where name and key differ.
    QTest::newRow("texture resource") << "ID_ITEM_STROKE_TEXTURE" << "Resource" << QVariant("file:///x.jpg")
                                      << "resource" << QJsonValue("file:///x.jpg") << "signalStrokeChangResource"
                                      << QVariant("file:///x.jpg");
    QTest::newRow("stamp width") << "ID_ITEM_STROKE_STAMP" << "Width" << QVariant(4) << "Width" << QJsonValue(4)
                                 << "signalStrokeChangWidth" << QVariant(4);
    QTest::newRow("geometry recognition") << "ID_ITEM_GEOMETRY_FREEHAND" << "RecognitionTime" << QVariant(4)
                                          << "RecognitionTime" << QJsonValue(4) << "signalStrokeChangRecognitionTime"
                                          << QVariant(4);
}

// Uses the same setter three times: before a trigger, after it, and after the scenario has gone.
// The log shows when a held module is updated.
void TestWbActions::penSetters()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    QFETCH(QJsonValue, written);
    QFETCH(QString, signal);
    QFETCH(QVariant, stored);
    Bench bench;
    IKcAction* action = bench.pen(id);
    QObject* object = action->getObject();
    bench.useScenario(action);
    // The canvas is already available here, so the missing updateModule line below comes from the
    // missing trigger and not from a missing canvas.
    bench.showScenario();

    // Before the first trigger: stored and signalled, the frame not called.
    QVERIFY(object->setProperty(name.toLatin1().constData(), value));
    QCOMPARE(object->property(name.toLatin1().constData()), stored);
    QCOMPARE(action->propertyInfo().value("property").toObject().value(key), written);
    QCOMPARE(bench.log, QStringList{"signal " + signal});

    // After it, the same setting, even an equal value, reaches the held module.
    action->triggerAction();
    // Drops the lines of the trigger, which penTrigger checks, so that only the effect of the
    // setter remains.
    bench.log.clear();
    object->setProperty(name.toLatin1().constData(), value);
    const QString info = compact(action->propertyInfo().value("property").toObject());
    // The module gets all properties and not just the changed one, and it gets them before the
    // signal is sent.
    QCOMPARE(bench.log, QStringList({"updateModule scene handle " + info, "signal " + signal}));

    // Without the scenario's canvas the nine pens keep the value local; the smooth pen goes on.
    bench.current = nullptr;
    bench.log.clear();
    object->setProperty(name.toLatin1().constData(), value);
    if (id == Smooth)
        QCOMPARE(bench.log, QStringList({"updateModule null handle " + info, "signal " + signal}));
    else
        QCOMPARE(bench.log, QStringList{"signal " + signal});
}

// The canvas column tells which canvas wins when both are present: the smooth pen stays on its
// own, the others use the scenario's.
void TestWbActions::penTrigger_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("canvas");
    QTest::addColumn<QStringList>("emitted");
    // The smooth and chalk pens announce colour and width after the switch, presumably unchanged
    // in value, since no setter runs in the test.
    const QStringList colourWidth{"signal signalStrokeChangColor", "signal signalStrokeChangWidth"};
    QTest::newRow("smooth") << "ID_ITEM_STROKE_SMOOTH" << "own" << colourWidth;
    QTest::newRow("chalk") << "ID_ITEM_STROKE_CHALK" << "scene" << colourWidth;
    // The row name doubles as the pen id; these pens send no signal on a trigger.
    for (const char* id : {"ID_ITEM_STROKE_BRUSH", "ID_ITEM_STROKE_FLUORESCENT", "ID_ITEM_STROKE_LASER",
                           "ID_ITEM_STROKE_PAI", "ID_ITEM_STROKE_TEXTURE", "ID_ITEM_STROKE_STAMP",
                           "ID_ITEM_GEOMETRY_FREEHAND", "ID_ITEM_STROKE_GESTURE"})
        QTest::newRow(id) << id << "scene" << QStringList{};
}

// Triggers first with the own canvas alone, then with the scenario visible, and last with a pen
// that has no controller.
void TestWbActions::penTrigger()
{
    QFETCH(QString, id);
    QFETCH(QString, canvas);
    QFETCH(QStringList, emitted);
    Bench bench;
    IKcAction* action = bench.pen(id);
    action->bingingStatisticsAction(&bench.statistics);
    action->setCanvas(&bench.ownCanvas);
    // The qualified name switches off virtual dispatch, so this reads the object stored in the
    // base and not the pen's report with its routing fields. It is this inner object that the
    // module receives.
    const QString info = compact(baseOf(action)->ControllerActionBase::KcBaseCustomAction::propertyInfo());

    // Own canvas only: the smooth pen switches on it; the nine need the scenario's canvas.
    action->triggerAction();
    // Only the first line is compared, since the handle, signals and statistics are checked in
    // full further down.
    if (id == Smooth)
        QCOMPARE(bench.log.first(), "switchModule " + id + " own " + info);
    else
        QVERIFY(bench.log.isEmpty());

    bench.useScenario(action);
    bench.showScenario();
    bench.log.clear();
    action->triggerAction();
    // The order is fixed: switch the module, fetch its handle, send the pen's signals, then report
    // to the statistics.
    QStringList expected{"switchModule " + id + " " + canvas + " " + info, "getModuleHandle " + id};
    expected << emitted << statisticsReport(id);
    QCOMPARE(bench.log, expected);

    // A pen without a controller keeps its values but reaches nothing, the statistics included.
    IKcAction* loose = bench.pen(id, false);
    loose->bingingStatisticsAction(&bench.statistics);
    bench.useScenario(loose);
    bench.log.clear();
    loose->triggerAction();
    QVERIFY(bench.log.isEmpty());
}

// The info column has two special values: empty means the event must change nothing, and "absent"
// means the pen has no such slot.
void TestWbActions::penEvents_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("info");
    QTest::newRow("smooth pen property") << "ID_ITEM_STROKE_SMOOTH" << "ID_PEN_PROPERTY" << R"({"Color":"#ff0000"})"
                                         << R"({"Color":"#ff0000","DashStyle":"SolidLine","Width":5})";
    QTest::newRow("smooth other event") << "ID_ITEM_STROKE_SMOOTH" << "ID_OTHER" << R"({"Color":"#ff0000"})"
                                        << "";
    QTest::newRow("brush plain") << "ID_ITEM_STROKE_BRUSH" << "ID_CONFIG_RESET_PEN_SETTING"
                                 << R"({"Color":"#ff0000","Width":9})" << R"({"Color":"#ff0000","Width":9})";
    QTest::newRow("geometry plain") << "ID_ITEM_GEOMETRY_FREEHAND" << "ID_PEN_PROPERTY" << R"({"Width":9})"
                                    << R"({"Color":"#000000","DashStyle":"SolidLine","RecognitionTime":1,"Width":9})";
    // Only DashStyle is taken from the event; the Color and Width sent along are dropped and stay
    // #eeeeee and 5.
    QTest::newRow("chalk drops") << "ID_ITEM_STROKE_CHALK" << "ID_PEN_PROPERTY"
                                 << R"({"Color":"#ff0000","Width":9,"DashStyle":"DotLine"})"
                                 << R"({"Color":"#eeeeee","DashStyle":"DotLine","Width":5})";
    // The same rule for the pai pen: Cap becomes C2 while Color and Width keep their defaults.
    QTest::newRow("pai drops") << "ID_ITEM_STROKE_PAI" << "ID_PEN_PROPERTY"
                               << R"({"Color":"#ff0000","Width":9,"Cap":"C2"})"
                               << R"({"Cap":"C2","Color":"#000000","Width":5})";
    // The second accepted event id follows the same rule: resource is taken and Width 9 is
    // dropped.
    QTest::newRow("texture drops") << "ID_ITEM_STROKE_TEXTURE" << "ID_CONFIG_RESET_PEN_SETTING"
                                   << R"({"Width":9,"resource":"file:///r.jpg"})"
                                   << R"({"Width":5,"resource":"file:///r.jpg"})";
    QTest::newRow("pai other event") << "ID_ITEM_STROKE_PAI" << "ID_OTHER" << R"({"Cap":"C2"})" << "";
    // These pens do not declare the slot, so event and property are only fillers in their rows.
    for (const char* id : {"ID_ITEM_STROKE_FLUORESCENT", "ID_ITEM_STROKE_LASER", "ID_ITEM_STROKE_STAMP",
                           "ID_ITEM_STROKE_GESTURE"})
        QTest::newRow(id) << id << "ID_PEN_PROPERTY" << "{}" << "absent";
}

// Calls slotChangePropertyInfo by name, as a test that holds only a QObject must, and compares the
// state before and after.
void TestWbActions::penEvents()
{
    QFETCH(QString, id);
    QFETCH(QString, event);
    QFETCH(QString, property);
    QFETCH(QString, info);
    Bench bench;
    IKcAction* action = bench.pen(id);
    QObject* object = action->getObject();
    // The lookup needs the full signature with its parameter type; a slot renamed or given another
    // type would count as absent.
    const bool hasSlot = object->metaObject()->indexOfSlot("slotChangePropertyInfo(QJsonObject)") >= 0;
    QCOMPARE(hasSlot, info != QLatin1String("absent"));
    if (!hasSlot)
        return;
    const QJsonObject before = action->propertyInfo();
    const QJsonObject sent{{"eventid", event}, {"property", parse(property.toUtf8().constData())}};
    // Pen and test share a thread, so the call is direct and its effect is complete when
    // invokeMethod returns.
    QVERIFY(QMetaObject::invokeMethod(object, "slotChangePropertyInfo", Q_ARG(QJsonObject, sent)));
    if (info.isEmpty()) {
        QCOMPARE(action->propertyInfo(), before);
        QVERIFY(bench.log.isEmpty());
        return;
    }
    // The eventid of the event selects whether it applies; it must not replace the pen's own ID,
    // as setPropertyInfo does.
    QCOMPARE(object->property("ID").toString(), id);
    QCOMPARE(compact(action->propertyInfo().value("property").toObject()), info);
}

// The first imageDir path counts, with "qml/" added as text. The paths end in a slash, so "/a/"
// becomes "/a/qml/".
void TestWbActions::penResources_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("folder");
    QTest::newRow("no image folder") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"/opt/env/images/"} << "/opt/env/images/qml/";
    QTest::newRow("first of two") << QStringList{"/a/", "/b/"} << "/a/qml/";
}

// Checks the default resource of the two pens that have one, the texture pen through its property
// and the stamp pen through its JSON.
void TestWbActions::penResources()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, folder);
    const QStringList kept = QDir::searchPaths("imageDir");
    // Search paths belong to the whole process, so the previous ones are kept above and put back
    // afterwards.
    QDir::setSearchPaths("imageDir", paths);
    Bench bench;
    IKcAction* texture = bench.pen("ID_ITEM_STROKE_TEXTURE");
    IKcAction* stamp = bench.pen("ID_ITEM_STROKE_STAMP");
    // Restored before the first check, because a failing QCOMPARE leaves the function. The values
    // read afterwards also show that the pens settled their path when they were made.
    QDir::setSearchPaths("imageDir", kept);
    QCOMPARE(texture->getObject()->property("Resource").toString(),
             "file:///" + folder + "ID_KC_EDIT_STROKE_TEXTURE01.jpg");
    QCOMPARE(stamp->propertyInfo().value("property").toObject().value("resource").toString(),
             "file:///" + folder + "ID_KC_EDIT_STROKE_STAMP01.png");
}

// A trigger with an object first takes over its properties and then switches. For the smooth pen
// the module id stays its own, while the statistics get the new ID_OTHER.
void TestWbActions::triggerWithObject()
{
    Bench bench;
    IKcAction* smooth = bench.pen(Smooth);
    smooth->bingingStatisticsAction(&bench.statistics);
    smooth->triggerAction(parse(R"({"eventid":"ID_OTHER","property":{"Width":8}})"));
    const QString info = R"({"Color":"#000000","DashStyle":"SolidLine","Width":8})";
    // No own canvas and no scenario: the smooth pen's module still switches, on a null canvas.
    const QStringList expected = QStringList{"signal signalStrokePropertyChange",
                                             "switchModule " + Smooth + " null " + info, "getModuleHandle " + Smooth,
                                             "signal signalStrokeChangColor", "signal signalStrokeChangWidth"}
                                 + statisticsReport("ID_OTHER");
    QCOMPARE(bench.log, expected);

    // The gesture pen hands its module the whole object.
    IKcAction* gesture = bench.pen("ID_ITEM_STROKE_GESTURE");
    bench.useScenario(gesture);
    bench.showScenario();
    bench.log.clear();
    const QJsonObject sent = parse(R"({"eventid":"ID_G","property":{"Width":3},"other":1})");
    gesture->triggerAction(sent);
    // The module gets eventid, property and other exactly as sent. No statistics lines follow
    // because no statistics action was bound to this pen.
    QCOMPARE(bench.log, QStringList({"switchModule ID_ITEM_STROKE_GESTURE scene " + compact(sent),
                                     "getModuleHandle ID_ITEM_STROKE_GESTURE"}));
}

// The width is 60 times the scale: 0.8 gives 48 and 2.0 gives 120. Without a scale the factor
// reads as 0, and so does the width.
void TestWbActions::pixelEraserWidthFollowsScale_data()
{
    QTest::addColumn<QVariant>("scale");
    QTest::addColumn<int>("width");
    QTest::newRow("0.8") << QVariant(0.8) << 48;
    QTest::newRow("1.0") << QVariant(1.0) << 60;
    QTest::newRow("2.0") << QVariant(2.0) << 120;
    QTest::newRow("none") << QVariant() << 0;
}

void TestWbActions::pixelEraserWidthFollowsScale()
{
    QFETCH(QVariant, scale);
    QFETCH(int, width);
    // Must be set before the eraser is made, since the factor is taken over at construction.
    qApp->setProperty("scalefactor", scale);
    Bench bench;
    IKcAction* eraser = KcControllerActionFactory::getDeletePixelAction(&bench.switcher, &bench.owner);
    // An invalid QVariant removes the dynamic property again. Other functions count on its
    // absence, such as erasersAndSelection, whose eraser starts at width 0.
    qApp->setProperty("scalefactor", QVariant());
    QCOMPARE(eraser->getObject()->property("Width").toInt(), width);
    // This report is flat: "width" stands at the top level, without the "property" object that the
    // pens use.
    QCOMPARE(eraser->propertyInfo(), QJsonObject({{"width", width}}));
    QCOMPARE(eraser->getAction()->text(), QObject::tr("ID_ITEM_DELETE_PIXEL"));
}

// Follows the pixel eraser, the item eraser and the selection through one Bench. The log is
// cleared between steps, so each comparison covers only the calls since the last clearing.
void TestWbActions::erasersAndSelection()
{
    Bench bench;
    IKcAction* pixel = KcControllerActionFactory::getDeletePixelAction(&bench.switcher, &bench.owner);
    QObject* object = pixel->getObject();
    QSignalSpy widths(object, SIGNAL(signalDelPixelChangeWidth(int)));

    // Only "width" is read; "Width" is not.
    pixel->setPropertyInfo(parse(R"({"property":{"Width":30}})"));
    QCOMPARE(object->property("Width").toInt(), 0);
    pixel->setPropertyInfo(parse(R"({"property":{"width":30,"x":1}})"));
    QCOMPARE(object->property("Width").toInt(), 30);
    // The stored object is exactly what was sent last; nothing of the earlier "Width" remains in
    // it.
    QCOMPARE(pixel->propertyInfo(), parse(R"({"width":30,"x":1})"));
    QVERIFY(widths.isEmpty());

    // Before any trigger a width change is signalled and stays local.
    object->setProperty("Width", 40);
    QCOMPARE(widths.size(), 1);
    // Takes the entry out of the spy, so the later count of 1 refers to the second width change
    // alone.
    QCOMPARE(widths.takeFirst().first().toInt(), 40);
    QVERIFY(bench.log.isEmpty());

    // No canvas: nothing. Own canvas: switched there, and later widths go to the held module.
    pixel->triggerAction();
    QVERIFY(bench.log.isEmpty());
    pixel->setCanvas(&bench.ownCanvas);
    // The object passed to the trigger is ignored: the module receives the stored width 40 and not
    // 1.
    pixel->triggerAction(parse(R"({"property":{"width":1}})"));
    QCOMPARE(bench.log, QStringList({R"(switchModule ID_ITEM_DELETE_PIXEL own {"width":40,"x":1})",
                                     "getModuleHandle ID_ITEM_DELETE_PIXEL"}));
    bench.log.clear();
    object->setProperty("Width", 20);
    QCOMPARE(bench.log, QStringList{R"(updateModule own handle {"width":20,"x":1})"});
    QCOMPARE(widths.size(), 1);

    // The item eraser switches and keeps a handle; without a canvas nothing.
    IKcAction* item = KcControllerActionFactory::getDeleteItemModuleAction(&bench.switcher, &bench.owner);
    bench.log.clear();
    item->triggerAction();
    QVERIFY(bench.log.isEmpty());
    // current is still null at this point. The eraser sees the scenario after the next line
    // because it holds a reference to the pointer.
    baseOf(item)->setScenario(bench.current);
    bench.showScenario();
    item->triggerAction();
    QCOMPARE(bench.log, QStringList({"switchModule ID_ITEM_DELETE_ITEM scene {}", "getModuleHandle ID_ITEM_DELETE_ITEM"}));

    // The selection never fetches a handle; "IsHolderModule" waits for the next trigger.
    IKcAction* select = KcControllerActionFactory::getSwitchSelectModuleAction(&bench.switcher, &bench.owner);
    QCOMPARE(select->getObject()->property("ID").toString(), QString("ID_ITEM_STROKE_SELECT"));
    select->setCanvas(&bench.ownCanvas);
    bench.log.clear();
    select->triggerAction();
    // Changes only the stored properties. The log compared next still has the one line from the
    // trigger before.
    select->getObject()->setProperty("IsHolderModule", true);
    QCOMPARE(bench.log, QStringList{"switchModule ID_ITEM_STROKE_SELECT own {}"});
    select->triggerAction();
    QCOMPARE(bench.log, QStringList({"switchModule ID_ITEM_STROKE_SELECT own {}",
                                     R"(switchModule ID_ITEM_STROKE_SELECT own {"IsHolderModule":true})"}));
}

// missing names the part that is taken away. undoIndex starts at 2, the two steps already on the
// stack, and drops to 1 only when an undo really runs.
void TestWbActions::deleteAllAndUndo_data()
{
    QTest::addColumn<bool>("undo");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("undoIndex");
    QTest::newRow("delete all") << false << "" << QStringList{"p0.executeCommand ID_ITEM_DELETE_ALL"} << 2;
    QTest::newRow("delete all, no page") << false << "page" << QStringList{} << 2;
    QTest::newRow("delete all, null canvas") << false << "canvas" << QStringList{} << 2;
    QTest::newRow("undo") << true << "" << QStringList{} << 1;
    QTest::newRow("undo, no pages") << true << "pages" << QStringList{} << 2;
    QTest::newRow("undo, no undo object") << true << "undo" << QStringList{} << 2;
    QTest::newRow("undo, null canvas") << true << "canvas" << QStringList{} << 2;
}

// Takes away one link at a time from canvas to page or undo stack. The action must then do nothing
// instead of failing.
void TestWbActions::deleteAllAndUndo()
{
    QFETCH(bool, undo);
    QFETCH(QString, missing);
    QFETCH(QStringList, calls);
    QFETCH(int, undoIndex);
    Bench bench;
    // These two actions get their canvas when they are made. With null here, the scenario still
    // offers a complete canvas, so an empty log shows that it is not consulted.
    IKcCanvas* canvas = missing == QLatin1String("canvas") ? nullptr : &bench.ownCanvas;
    bench.ownCanvas.current = missing == QLatin1String("page") ? nullptr : bench.ownCanvas.pages.page(0);
    bench.ownCanvas.withPages = missing != QLatin1String("pages");
    bench.ownCanvas.pages.withUndo = missing != QLatin1String("undo");
    // The scenario's canvas is never used.
    bench.scenario.canvas = &bench.ownCanvas;
    bench.showScenario();
    IKcAction* action = undo ? KcControllerActionFactory::getUndoAction(canvas, &bench.owner)
                             : KcControllerActionFactory::getDeleteAllAction(canvas, &bench.owner);
    // Neither action has an ID, which is why castsByWhiteboardIds skips them in its lookup.
    QVERIFY(action->getObject()->property("ID").toString().isEmpty());
    baseOf(action)->setScenario(bench.current);
    action->triggerAction();
    QCOMPARE(bench.log, calls);
    // Also checked for delete all, where the recorded page runs no command and the stack must stay
    // at 2.
    QCOMPARE(bench.ownCanvas.pages.undoStack.index(), undoIndex);
}

// The canvas has the pages p0 to p2. current is the index of the start page, and lost makes
// indexOf answer -1 for it.
void TestWbActions::slides_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("next from the middle") << "next" << 1 << false << QStringList{"canvas.switchPage p1 p2"};
    QTest::newRow("next on the last") << "next" << 2 << false << QStringList{};
    // With the index -1 the next page is -1 + 1 = 0, so the action goes to p0.
    QTest::newRow("next, page not found") << "next" << 1 << true << QStringList{"canvas.switchPage p1 p0"};
    QTest::newRow("previous from the middle") << "previous" << 1 << false << QStringList{"canvas.switchPage p1 p0"};
    QTest::newRow("previous on the first") << "previous" << 0 << false << QStringList{};
    // With -1 there is no page before it, so nothing may be called.
    QTest::newRow("previous, page not found") << "previous" << 1 << true << QStringList{};
    // The new page is asked for at the index of the current one, 1, and not behind it.
    QTest::newRow("new page") << "new" << 1 << false
                              << QStringList{"pages.createPage 1", "canvas.setCurrentPage new 0"};
}

// Runs one of three slide actions twice, first with no scenario and then with it, and compares the
// page calls.
void TestWbActions::slides()
{
    QFETCH(QString, kind);
    QFETCH(int, current);
    QFETCH(bool, lost);
    QFETCH(QStringList, calls);
    Bench bench;
    bench.sceneCanvas.current = bench.sceneCanvas.pages.page(current);
    bench.sceneCanvas.pages.lostPages = lost;
    using Getter = IKcAction* (*)(Slatecore::IKcScenario*&, QObject*);
    const QMap<QString, Getter> getters{{"next", &KcControllerActionFactory::getNextSlideAction},
                                        {"previous", &KcControllerActionFactory::getPreviousSlideAction},
                                        {"new", &KcControllerActionFactory::getNewSlideAction}};
    // Passes bench.current itself while it is null. A getter that copied the pointer would make
    // the second trigger do nothing.
    IKcAction* action = getters.value(kind)(bench.current, &bench.owner);
    QSignalSpy changed(action->getObject(), SIGNAL(signalSlideChanged()));

    // The scenario pointer is followed as it is at the trigger.
    action->triggerAction();
    QVERIFY(bench.log.isEmpty());
    bench.showScenario();
    action->triggerAction();
    QCOMPARE(bench.log, calls);
    // signalSlideChanged must come once per real page change. It may not come for the trigger
    // without a scenario, nor at either end of the slides.
    QCOMPARE(changed.size(), calls.isEmpty() ? 0 : 1);
}

// Covers the two ways into the roaming properties, setPropertyInfo and the slot, and shows when
// they stay local and when they reach the module.
void TestWbActions::roamingProperties()
{
    Bench bench;
    IKcAction* roaming = KcControllerActionFactory::getRoamingAction(&bench.switcher, &bench.owner);
    auto* rove = qobject_cast<KcRoamingPropertyAction*>(roaming->getObject());
    QVERIFY(rove);
    QCOMPARE(roaming->getAction()->text(), QObject::tr("ID_SLIDE_TRANSFORMER_ROVE"));
    const QJsonObject set = parse(R"({"eventid":"ID_X","property":{"rovetype":"free"}})");

    // The object handed to a trigger is ignored: neither rovetype nor eventid is taken over.
    roaming->triggerAction(set);
    QCOMPARE(rove->roveType(), QString());
    QCOMPARE(rove->property("ID").toString(), QString("ID_SLIDE_TRANSFORMER_ROVE"));
    roaming->setPropertyInfo(set);
    QCOMPARE(rove->roveType(), QString("free"));
    // Any event id is accepted here, unlike in the pens, and it does not replace the stored
    // eventid, which is still ID_X in the next report.
    QVERIFY(QMetaObject::invokeMethod(rove, "slotChangePropertyInfo",
                                      Q_ARG(QJsonObject, parse(R"({"eventid":"ANY","property":{"rovetype":"x"}})"))));
    QCOMPARE(rove->roveType(), QString("x"));
    QCOMPARE(roaming->propertyInfo(), parse(R"({"eventid":"ID_X","from":"","property":{"rovetype":"x"},"scenario":""})"));
    QVERIFY(bench.log.isEmpty());

    // Only the scenario's canvas counts; once the module is held, property sets go straight to it.
    roaming->setCanvas(&bench.ownCanvas);
    roaming->triggerAction();
    QVERIFY(bench.log.isEmpty());
    rove->setScenario(bench.current);
    bench.showScenario();
    roaming->triggerAction();
    // Goes directly to the held module through setModuleProperties. The pens use updateModule on
    // the switcher instead, with the canvas.
    roaming->setPropertyInfo(parse(R"({"property":{"rovetype":"y","k":2}})"));
    QCOMPARE(bench.log, QStringList({R"(switchModule ID_SLIDE_TRANSFORMER_ROVE scene {"rovetype":"x"})",
                                     "getModuleHandle ID_SLIDE_TRANSFORMER_ROVE",
                                     R"(module.setModuleProperties {"k":2,"rovetype":"y"})"}));

    // Roaming-reduce never holds a handle, so its property sets stay local.
    IKcAction* reduce = KcControllerActionFactory::getRoamingReduceAction(&bench.switcher, &bench.owner);
    baseOf(reduce)->setScenario(bench.current);
    // A scenario name for which the action runs through to the fit, so the trigger has done all it
    // can before the property set.
    bench.scenario.name = "ID_SCENARIO_TEACHING";
    reduce->triggerAction();
    bench.log.clear();
    reduce->setPropertyInfo(set);
    QCOMPARE(qobject_cast<KcRoamingPropertyAction*>(reduce->getObject())->roveType(), QString("free"));
    QVERIFY(bench.log.isEmpty());
}

// The fit needs three things: one of two scenario names, a fit holder and a fit item. When one is
// lacking, the fit column is empty.
void TestWbActions::roamingReduce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("holder");
    QTest::addColumn<bool>("item");
    QTest::addColumn<QStringList>("fit");
    // %1 is filled in with the margin, 0.03 when preparing and 0 when teaching. The rectangle is
    // the fixed one from RecordingScenario::fitRect().
    const QStringList refit{"canvas.fitToRect %1 0 10,20 300x200", "canvas.updateView"};
    QTest::newRow("preparing") << "ID_SCENARIO_PREPARING" << true << true
                               << QStringList{refit.at(0).arg(0.03), refit.at(1)};
    QTest::newRow("teaching") << "ID_SCENARIO_TEACHING" << true << true << QStringList{refit.at(0).arg(0), refit.at(1)};
    QTest::newRow("other scenario") << "ID_SCENARIO_OTHER" << true << true << QStringList{};
    QTest::newRow("no fit holder") << "ID_SCENARIO_TEACHING" << false << true << QStringList{};
    QTest::newRow("no fit item") << "ID_SCENARIO_PREPARING" << true << false << QStringList{};
}

// Switching to the selection and resetting the matrix happen in every row that has a scenario;
// only the lines in fit depend on the name and on the fit objects.
void TestWbActions::roamingReduce()
{
    QFETCH(QString, name);
    QFETCH(bool, holder);
    QFETCH(bool, item);
    QFETCH(QStringList, fit);
    Bench bench;
    bench.scenario.name = name;
    bench.scenario.withHolder = holder;
    bench.scenario.withItem = item;
    IKcAction* reduce = KcControllerActionFactory::getRoamingReduceAction(&bench.switcher, &bench.owner);
    // Bound while current is null, so the first trigger finds no canvas and must log nothing, not
    // even the switch.
    baseOf(reduce)->setScenario(bench.current);
    reduce->triggerAction();
    QVERIFY(bench.log.isEmpty());
    bench.showScenario();
    reduce->triggerAction();
    const QStringList expected = QStringList{"switchModule ID_ITEM_STROKE_SELECT scene {}", "canvas.setMatrix identity"}
                                 + fit;
    QCOMPARE(bench.log, expected);
}

// The text action works through a stroke controller and not through the module switcher, so its
// lines start with "text.".
void TestWbActions::textParagraph()
{
    Bench bench;
    auto* text = new KcTextParaCenterStrokeAction(&bench.text, &bench.owner);
    text->bingingStatisticsAction(&bench.statistics);
    // A listener of its own, since this action is not made by Bench::pen(). It is declared after
    // bench and so goes before the log does.
    SignalLog signalLog(text, &bench.log);
    text->setBold(true);
    text->setFont("Serif");
    // Set by name, as a user interface might do it, and collected with the values from setBold and
    // setFont. None of the three reaches the controller before a trigger.
    text->setProperty("Lang", "en");
    QVERIFY(bench.log.isEmpty());

    text->triggerAction();
    // Only the values that were set are sent. The pen type in the statistics is empty because the
    // action has no ID.
    const QStringList applied = QStringList{R"(text.applyProperties {"Bold":true,"Font":"Serif","Lang":"en"})"}
                                + statisticsReport("");
    QCOMPARE(bench.log, applied);

    // A property set keeps the object whole but takes only "Color" from it.
    const QJsonObject set = parse(R"({"Color":"#ff1d11","Bold":false,"Font":"Mono"})");
    text->setPropertyInfo(set);
    QCOMPARE(text->color(), QColor("#ff1d11"));
    QVERIFY(text->bold());
    QCOMPARE(text->font(), QString("Serif"));
    // The report returns the object as sent, with Bold false and Font Mono, although the action
    // itself still has true and Serif.
    QCOMPARE(text->propertyInfo().value("property").toObject(), set);

    bench.log.clear();
    text->setCanvas(&bench.ownCanvas);
    QCOMPARE(bench.log, QStringList{"text.setCanvas own"});
    QCOMPARE(text->canvas(), &bench.ownCanvas);

    // No controller: nothing reaches the frame, not even the statistics.
    KcTextParaCenterStrokeAction loose(nullptr, nullptr);
    loose.bingingStatisticsAction(&bench.statistics);
    loose.setCanvas(&bench.ownCanvas);
    loose.triggerAction(set);
    // The canvas is remembered even without a controller to pass it to, and the log keeps its
    // single line from before.
    QCOMPARE(loose.canvas(), &bench.ownCanvas);
    QCOMPARE(bench.log, QStringList{"text.setCanvas own"});
    QVERIFY(bench.log.filter("signal").isEmpty());
}

// Makes one of each action and checks that it can be found in two ways: by interface id through
// qt_metacast, and by ID through the action manager.
void TestWbActions::castsByWhiteboardIds()
{
    Bench bench;
    QList<IKcAction*> actions;
    for (const Maker& make : penMakers())
        actions << make(&bench.switcher, &bench.owner);
    actions << KcControllerActionFactory::getDeletePixelAction(&bench.switcher, &bench.owner)
            << KcControllerActionFactory::getDeleteItemModuleAction(&bench.switcher, &bench.owner)
            << KcControllerActionFactory::getSwitchSelectModuleAction(&bench.switcher, &bench.owner)
            << KcControllerActionFactory::getRoamingAction(&bench.switcher, &bench.owner)
            << KcControllerActionFactory::getRoamingReduceAction(&bench.switcher, &bench.owner)
            << KcControllerActionFactory::getDeleteAllAction(&bench.ownCanvas, &bench.owner)
            << KcControllerActionFactory::getUndoAction(&bench.ownCanvas, &bench.owner)
            << KcControllerActionFactory::getNewSlideAction(bench.current, &bench.owner)
            << KcControllerActionFactory::getNextSlideAction(bench.current, &bench.owner)
            << KcControllerActionFactory::getPreviousSlideAction(bench.current, &bench.owner)
            << new KcTextParaCenterStrokeAction(nullptr, &bench.owner);
    auto* manager = new KcActionManager(nullptr, &bench.owner);
    for (IKcAction* action : actions) {
        QCOMPARE(action->getObject()->parent(), &bench.owner);
        // Compares addresses, so the cast must return the IKcAction part of the object. That part
        // can lie at another address than the QObject part.
        QCOMPARE(action->getObject()->qt_metacast(WhiteboardActionIid), static_cast<void*>(action));
        manager->addAction(action);
    }
    // The inner cast moves the pointer to the interface part before it becomes void*. Casting
    // manager directly could give a different address.
    QCOMPARE(manager->qt_metacast(WhiteboardManagerIid),
             static_cast<void*>(static_cast<Slatecore::IKcActionsManager*>(manager)));
    auto* registry = qobject_cast<Slatecore::IKcActionsManager*>(manager);
    QVERIFY(registry);
    for (IKcAction* action : actions) {
        const QString id = action->getObject()->property("ID").toString();
        // Holds only while all non-empty IDs in the list differ, since one ID can lead back to
        // only one action.
        if (!id.isEmpty())
            QCOMPARE(registry->getAction(id), action);
    }

    // The text and icon constructors and the routing report of the base.
    KcBaseCustomAction titled(QIcon(), "Title", &bench.owner);
    QCOMPARE(titled.text(), QString("Title"));
    titled.setPropertyInfo(parse(R"({"eventid":"E","scenario":"S","from":"F"})"));
    QJsonObject info{{"eventid", "old"}, {"keep", 1}};
    // Writes into the caller's object: eventid is overwritten, from and scenario are added, and
    // the unrelated key keep stays.
    titled.getBaseActionInfo(info);
    QCOMPARE(info, parse(R"({"eventid":"E","from":"F","keep":1,"scenario":"S"})"));
}

namespace {

// The frame's Foundation canvas in its view, with its module switcher.
struct RealFrame
{
    // Needs Foundation.dll and Strokes.dll in the folder of the test program. The plugin lookup
    // and its cast are used unchecked, so without them the test crashes instead of failing.
    RealFrame()
    {
        plugins = Slatecore::KcSlatecoreFactory::getFramePluginsController(&owner);
        const QString dir = QCoreApplication::applicationDirPath();
        plugins->loadPlugins({dir + "/Foundation.dll", dir + "/Strokes.dll"});
        canvas = qobject_cast<IKcPluginFoundation*>(plugins->getPlugin("FoundationPlugin")->getPluginObject())
                     ->getCanvas();
        canvas->initCanvasState(2, 1);
        canvas->getCanvasOptions()->setCanvasFlags(17);
        // Large enough for the points the test draws, which reach 300 across and 250 down.
        canvas->getView()->resize(400, 300);
        canvas->getView()->show();
        switcher = Slatecore::KcSlatecoreFactory::getFrameSwitchModuleController(&owner);
        // Must come after the plugins are loaded here and before the first action triggers, since
        // the switcher gets its modules through this controller.
        switcher->setPluginsController(plugins);
    }

    // Draws with press, one move at the midpoint, and release. From 20,20 to 120,120 the move
    // comes at 70,70.
    void draw(QPoint from, QPoint to)
    {
        QWidget* viewport = canvas->getView()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        const QPoint middle = (from + to) / 2;
        // Built by hand so that it carries the left button as held; it is sent straight to the
        // viewport and handled before the release.
        QMouseEvent move(QEvent::MouseMove, middle, viewport->mapToGlobal(middle), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    }

    // Lists the items of the current page at the time of the call, so the result changes with the
    // page. The pointers are not to be deleted by the caller.
    QList<IKcCanvasItem*> items()
    {
        QList<IKcCanvasItem*> out;
        canvas->currentPage()->getItems(out);
        return out;
    }

    QObject owner;
    IKcFramePluginsController* plugins = nullptr;
    IKcSwitchModuleController* switcher = nullptr;
    IKcCanvas* canvas = nullptr;
};

} // namespace

// Checks the same actions by their visible result: strokes drawn, erased, undone and deleted, then
// pages changed. Each step builds on the items the one before left on the page.
void TestWbActions::onTheRealFrame()
{
    RealFrame frame;
    IKcAction* pen = KcControllerActionFactory::getSmoothStrokeAction(frame.switcher, &frame.owner);
    pen->setCanvas(frame.canvas);
    // Colour and width are set before the trigger, so they can reach the module only with the
    // switch itself.
    pen->getObject()->setProperty("Color", QColor(Qt::red));
    pen->getObject()->setProperty("Width", 7);
    pen->triggerAction();
    frame.draw({20, 20}, {120, 120});
    QCOMPARE(frame.items().size(), 1);
    QJsonObject stroke;
    frame.items().first()->toJson(stroke);
    // The item writes its colour with alpha first, so red is #ffff0000 and not #ff0000 as in the
    // actions.
    QCOMPARE(stroke.value("Color").toString(), QString("#ffff0000"));
    QCOMPARE(stroke.value("Width").toDouble(), 7.0);
    // A width set after the trigger reaches the pen at once.
    pen->getObject()->setProperty("Width", 3);
    frame.draw({200, 20}, {300, 120});
    // The newest stroke is the last item. Reusing the object is fine as its Width is written anew.
    frame.items().last()->toJson(stroke);
    QCOMPARE(stroke.value("Width").toDouble(), 3.0);

    IKcAction* eraser = KcControllerActionFactory::getDeleteItemModuleAction(frame.switcher, &frame.owner);
    eraser->setCanvas(frame.canvas);
    eraser->triggerAction();
    // Hits 70,70, the middle of the first stroke, and is far from the second one, which starts at
    // 200,20. One item must be left.
    frame.draw({70, 70}, {71, 71});
    QCOMPARE(frame.items().size(), 1);

    IKcAction* undo = KcControllerActionFactory::getUndoAction(frame.canvas, &frame.owner);
    IKcAction* deleteAll = KcControllerActionFactory::getDeleteAllAction(frame.canvas, &frame.owner);
    // Makes the pen active again; without it the next drag would still erase.
    pen->triggerAction();
    frame.draw({20, 200}, {120, 250});
    QCOMPARE(frame.items().size(), 2);
    // Takes back the latest stroke alone: two items become one, and the stroke left from before
    // stays for delete all.
    undo->triggerAction();
    QCOMPARE(frame.items().size(), 1);
    deleteAll->triggerAction();
    QVERIFY(frame.items().isEmpty());

    Slatecore::KcFrameScenario scenario;
    scenario.setCurrentCanvas(frame.canvas);
    // The slide actions refer to this variable, so it has to live until their last trigger.
    Slatecore::IKcScenario* current = &scenario;
    IKcAction* next = KcControllerActionFactory::getNextSlideAction(current, &frame.owner);
    IKcAction* newPage = KcControllerActionFactory::getNewSlideAction(current, &frame.owner);
    IKcCanvasPages* pages = frame.canvas->getPages();
    next->triggerAction();
    QCOMPARE(frame.canvas->currentPage(), pages->page(1));
    // Already on the last page, index 1, so the second step must stay there and not wrap round to
    // the first page.
    next->triggerAction();
    QCOMPARE(frame.canvas->currentPage(), pages->page(1));
    newPage->triggerAction();
    QCOMPARE(pages->count(), 3);
    // The new page has taken index 1, where the current page was, and the count went from two to
    // 3. It starts without items.
    QCOMPARE(pages->indexOf(frame.canvas->currentPage()), 1);
    QVERIFY(frame.items().isEmpty());
}

// Creates a QApplication, which the view and the widget events in onTheRealFrame need.
QTEST_MAIN(TestWbActions)
#include "tst_wbactions.moc"
