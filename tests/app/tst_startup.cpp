/*
 * Checks how KcTandemApp turns a command line into start JSON, tracks system sleep in its
 * isSystemSleeping property, shows events to a watch manager and reacts to the result of the
 * sign-in. All tests share the one application object that main creates and reach it through qApp,
 * so managers, start parameters and properties set by one test are still there for the next.
 * Managers that live on a test's stack have to be replaced by a null pointer before they go, since
 * the application outlives them.
 */
#include "ikcscenariomanager.h"
#include "ikcwatchmanager.h"
#include "kcpower.h"
#include "kctandemapp.h"
#include "kctestroots.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QtTest>

namespace {

// Records what the application object tells the scenario manager.
class RecordingScenarioManager : public QObject, public IKcScenarioManager
{
public:
    QObject* getObject() override { return this; }
    void startScenario(QJsonObject json) override { starts.append(json); }
    void switchScenario(QJsonObject) override {}
    void receiveScenarioCommand(QJsonObject) override {}
    void setNetWorkManager(IKcNetWorkManager*) override {}
    void setConfigManager(IKcConfigManager*) override {}
    void setAndroidDevManager(IKcAndroidDevManager*) override {}

    // One entry for each startScenario call, so the size shows how often a scenario was started.
    QList<QJsonObject> starts;
};

// Records the calls of the application object's event hook, in order.
class RecordingWatchManager : public QObject, public IKcWatchManager
{
public:
    QObject* getObject() override { return this; }
    void watchEvent(QObject* receiver, QEvent* event) override
    {
        // Only the type the test sends itself is recorded; events that Qt sends on its own would
        // make the list unpredictable. The last digit is the state of the switch at the moment of
        // the call, as in "watch:receiver:1".
        if (event->type() == QEvent::User)
            calls.append(QStringLiteral("watch:%1:%2")
                             .arg(receiver->objectName(), enabled ? QStringLiteral("1") : QStringLiteral("0")));
    }
    void setWatchEnabled(bool on) override { enabled = on; }

    // Set by the application through setWatchEnabled and reset by the test, to see whether it is
    // switched on again.
    bool enabled = false;
    QStringList calls;
};

QJsonObject object(const char* json)
{
    // Text that doesn't parse, or isn't an object, gives an empty object without an error, so a
    // typo in an expected value shows up as {}.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT
private slots:
    void startJson_data();
    void startJson();
    void firstArgument_data();
    void firstArgument();
    void powerBroadcast_data();
    void powerBroadcast();
    void loginManagerSleepNotices();
    void everyEventPassesTheWatcherFirst();
    void signedInStartsTheHomeScenario();
    // Leaves the application's event loops marked as quitting: keep it last.
    void signInGivenUpEndsTheLoopWithZero();
};

void TstStartup::startJson_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QJsonObject>("property");

    QTest::newRow("empty") << QString() << QJsonObject();
    // Parts are split at & and need exactly one bar: c has none and is dropped here, a|1|2 in the
    // next row has two. A lone bar further down is a valid pair with an empty key and value.
    QTest::newRow("pairs") << "a|1&b|2&c" << object(R"({"a":"1","b":"2"})");
    QTest::newRow("two bars") << "a|1|2" << QJsonObject();
    QTest::newRow("later key wins") << "a|1&a|2" << object(R"({"a":"2"})");
    QTest::newRow("empty parts") << "&&k|v&" << object(R"({"k":"v"})");
    QTest::newRow("empty key and value") << "|" << object(R"({"":""})");
    QTest::newRow("utf-8 pair") << QString::fromUtf8("课程|语文") << object(u8R"({"课程":"语文"})");
    QTest::newRow("base64 property, scenario ignored")
        << QString::fromLatin1(
               QByteArray(R"({"property":{"x":1},"scenario":"ID_SCENARIO_LISTENERTEACH"})").toBase64())
        << object(R"({"x":1})");
    // 22 characters of JSON, a zero byte, 8 of "trailing" and the literal's own closing zero make
    // 32. Without the size the array would end at the first zero and the row would test nothing.
    QTest::newRow("base64 up to a zero byte")
        << QString::fromLatin1(QByteArray("{\"property\":{\"y\":\"z\"}}\0trailing", 32).toBase64())
        << object(R"({"y":"z"})");
    QTest::newRow("base64 document without property")
        << QString::fromLatin1(QByteArray(R"({"other":1})").toBase64()) << QJsonObject();
    QTest::newRow("base64 property not an object")
        << QString::fromLatin1(QByteArray(R"({"property":5})").toBase64()) << QJsonObject();
    QTest::newRow("base64 array document")
        << QString::fromLatin1(QByteArray(R"([{"property":{"x":1}}])").toBase64()) << QJsonObject();
    // Input that is neither pairs nor encoded JSON still has to give a complete start JSON with an
    // empty property.
    QTest::newRow("junk") << QStringLiteral("%%%!!**") << QJsonObject();
    QTest::newRow("words") << QStringLiteral("not json at all") << QJsonObject();
}

void TstStartup::startJson()
{
    QFETCH(QString, parameter);
    QFETCH(QJsonObject, property);

    const QJsonObject start = KcTandemApp::buildStartJson(parameter);
    // Exactly the four keys checked below: a scenario in the encoded input may neither replace the
    // fixed one nor add a key.
    QCOMPARE(start.size(), 4);
    QCOMPARE(start.value("scenario").toString(), QStringLiteral("ID_SCENARIO_MAIN"));
    QCOMPARE(start.value("eventid").toString(), QStringLiteral("ID_SCENARIO_SHOW"));
    QCOMPARE(start.value("from").toString(), QStringLiteral("ID_APP_WHITBOARD"));
    // toObject() gives an empty object for a missing or wrongly typed value too, which would pass
    // the rows that expect an empty property.
    QVERIFY(start.value("property").isObject());
    QCOMPARE(start.value("property").toObject(), property);
}

void TstStartup::firstArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("first");

    QTest::newRow("none") << QStringList() << QString();
    // The first entry is the program itself, so the argument looked for is the second.
    QTest::newRow("program only") << QStringList{"VaronClass"} << QString();
    QTest::newRow("one") << QStringList{"VaronClass", "a|1"} << QStringLiteral("a|1");
    QTest::newRow("more") << QStringList{"VaronClass", "x", "y"} << QStringLiteral("x");
}

void TstStartup::firstArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, first);

    QCOMPARE(KcTandemApp::firstArgument(arguments), first);
    QCOMPARE(KcTandemApp::startParameters(arguments), KcTandemApp::buildStartJson(first));
}

void TstStartup::powerBroadcast_data()
{
    QTest::addColumn<QByteArray>("eventType");
    QTest::addColumn<uint>("message");
    QTest::addColumn<quintptr>("wParam");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");

    const QByteArray windows("windows_generic_MSG");
    // With message 536, wParam 4 sets the flag, 18 clears it and 7 leaves it alone. Where no
    // change is expected, before is chosen so that a wrong reaction would show: true for 7, false
    // for the rows that carry a 4.
    QTest::newRow("suspend") << windows << 536u << quintptr(4) << QVariant(false) << QVariant(true);
    QTest::newRow("automatic resume") << windows << 536u << quintptr(18) << QVariant(true) << QVariant(false);
    QTest::newRow("resume by input") << windows << 536u << quintptr(7) << QVariant(true) << QVariant(true);
    QTest::newRow("other message") << windows << 537u << quintptr(4) << QVariant(false) << QVariant(false);
    QTest::newRow("not a windows message")
        << QByteArray("xcb_generic_event_t") << 536u << quintptr(4) << QVariant(false) << QVariant(false);
}

void TstStartup::powerBroadcast()
{
    QFETCH(QByteArray, eventType);
    QFETCH(uint, message);
    QFETCH(quintptr, wParam);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);

    auto* app = qobject_cast<KcTandemApp*>(qApp);
    app->setProperty("isSystemSleeping", before);
    KcTandemApp::WindowsMessage msg;
    msg.message = message;
    msg.wParam = wParam;
    long result = 0;
    // The filter has to return false even for messages it acts on, so that they go on to their
    // normal handling.
    QVERIFY(!app->nativeEventFilter(eventType, &msg, &result));
    QCOMPARE(app->property("isSystemSleeping"), after);
}

void TstStartup::loginManagerSleepNotices()
{
    // On this system suspend and resume come from the login manager's PrepareForSleep.
    auto* source = QCoreApplication::instance()->findChild<KcPower::PowerEventSource*>();
    QVERIFY(source);
    QCoreApplication::instance()->setProperty("isSystemSleeping", false);
    // Calling by name works whatever the slot's access is, and returns false if no slot fits the
    // name and argument. True announces the sleep, false the return from it.
    QVERIFY(QMetaObject::invokeMethod(source, "sltPrepareForSleep", Q_ARG(bool, true)));
    QCOMPARE(QCoreApplication::instance()->property("isSystemSleeping"), QVariant(true));
    QVERIFY(QMetaObject::invokeMethod(source, "sltPrepareForSleep", Q_ARG(bool, false)));
    QCOMPARE(QCoreApplication::instance()->property("isSystemSleeping"), QVariant(false));
}

void TstStartup::everyEventPassesTheWatcherFirst()
{
    auto* app = qobject_cast<KcTandemApp*>(qApp);
    RecordingWatchManager watcher;
    QObject receiver;
    receiver.setObjectName("receiver");

    app->setWatchManager(&watcher);
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &first);
    // Switched off by hand, so that the 1 in the second record proves the application turns it on
    // for each event and not just once.
    watcher.enabled = false;
    QEvent second(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &second);
    // The third event must leave no record, and the watcher is about to be destroyed.
    app->setWatchManager(nullptr);
    QEvent third(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &third);

    // The watcher is switched on before each event it sees, and sees nothing once removed.
    QCOMPARE(watcher.calls, (QStringList{"watch:receiver:1", "watch:receiver:1"}));
}

void TstStartup::signedInStartsTheHomeScenario()
{
    auto* app = qobject_cast<KcTandemApp*>(qApp);
    app->setScenarioManager(nullptr);
    // The check is that this returns without a manager to call.
    app->sltLoginStatus(true); // no scenario manager yet: logged, nothing else

    RecordingScenarioManager manager;
    app->setScenarioManager(&manager);
    // Parameters that differ from the empty ones, so that the comparison below can tell which were
    // used.
    app->setStartParameters(KcTandemApp::buildStartJson("a|1"));
    // Queued, so the slot runs from the event loop that QTRY_COMPARE spins.
    QMetaObject::invokeMethod(app, "sltLoginStatus", Qt::QueuedConnection, Q_ARG(bool, true));
    QTRY_COMPARE(manager.starts.size(), 1);
    app->setScenarioManager(nullptr);

    // The start JSON comes from empty parameters, whatever the command line held.
    QCOMPARE(manager.starts.first(), KcTandemApp::buildStartJson(QString()));
    QCOMPARE(manager.starts.first().value("property").toObject(), QJsonObject());
}

void TstStartup::signInGivenUpEndsTheLoopWithZero()
{
    auto* app = qobject_cast<KcTandemApp*>(qApp);
    RecordingScenarioManager manager;
    app->setScenarioManager(&manager);

    QEventLoop loop;
    QTimer::singleShot(0, app, [app] { app->sltLoginStatus(false); });
    // Turns a loop that nobody ends into a failure: after 10 s it returns 99 instead of the
    // expected 0.
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(99); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(manager.starts.isEmpty());
    app->setScenarioManager(nullptr);
}

int main(int argc, char** argv)
{
    KcTestRoots roots; // the single-instance socket and segment land in a temporary folder
    // Made after roots, so that it already finds the temporary folders, and destroyed before them.
    // The tests need this class as qApp, which is why main is written out here instead of using a
    // QtTest macro.
    KcTandemApp app(QStringLiteral("tst_startup"), argc, argv);
    // As a later start the application wouldn't be the first instance that the tests assume, so
    // the run ends with an error.
    if (app.isRunning()) {
        qCritical("another instance holds the test's temporary single-instance segment");
        return 1;
    }
    TstStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
