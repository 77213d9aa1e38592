#include "fakehttprequester.h"
#include "fakenetworkmanager.h"
#include "kcclassroomservices.h"
#include "kcmosquitto.h"
#include "kctestroots.h"
#include "recordingandroiddevmanager.h"
#include "recordingscenario.h"
#include "recordinguseractionmanager.h"
#include "wiringclassroommanager.h"
#include "wiringeventhandler.h"

#include "ikcaction.h"
#include "ikcactionmanager.h"
#include "ikcconfigmanager.h"
#include "ikcframeuseractionscontroller.h"
#include "kcbasedialog.h"
#include "ikccef.h"
#include "kcclassroomcenterwgt.h"
#include "kcclassroomhomewgt.h"
#include "kcliveshare.h"
#include "kcenginefactory.h"
#include "kcloginmanager.h"
#include "kceventcenter.h"
#include "kcim.h"
#include "kclogin.h"
#include "kcprepareappwidget.h"
#include "kcnetworkmanager.h"
#include "kcthumbnail.h"
#include "kcuser.h"
#include "kcscenariolistenerteach.h"
#include "kcscenariolistenerteachwindow.h"
#include "kcscenariomain.h"
#include "kcscenariomanager.h"
#include "kcscenariospeakerteach.h"
#include "kcscenariospeakerteachwindow.h"
#include "kcsystemclock.h"
#include "kctandemapp.h"
#include "kcwebdatacommunite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Main = "ID_SCENARIO_MAIN";
const QString SpeakerPrepare = "ID_SCENARIO_SPEAKERPREPARE";
const QString SpeakerTeach = "ID_SCENARIO_SPEAKERTEACH";
const QString ListenerPrepare = "ID_SCENARIO_LISTENERPREPARE";
const QString ListenerTeach = "ID_SCENARIO_LISTENERTEACH";
const QString EnterAction = "ID_SCENARIO_USERENTERCLASSROOM";
const QString LeaveAction = "ID_SCENARIO_LEAVE_CLASSROOM";
const QString CourseActionApi = "api/einteract/courseaction";
const QString ImGroupRemovalApi = "api/tandem/destroyim";
// A classroom and a course of the back-end stand-in's demo data.
const QString LocalUid = "200101";
const QString KnownCourse = "5001";
const QString CourseNumber = "880501";
// A course of the test's own back-end data in which this classroom listens.
const QString ListenedCourse = "5004";

// A course as the enter action receives it. The type chooses the role: with 1 the tests expect the
// speaker screen, with 2 the listener screen. The reports carry sc_id, while the course number
// ends up in the application's courseid property.
QJsonObject courseRecord(int type, const QString& scId = KnownCourse)
{
    return QJsonObject{{"sc_id", scId},
                       {"sc_course_number", CourseNumber},
                       {"type", type},
                       {"uid", "200101"},
                       {"sc_type", 1},
                       {"sc_start_time", "2025-09-01 08:00:00"},
                       {"sc_end_time", "2025-09-01 08:45:00"},
                       {"sc_status", 1},
                       {"sm_member_status", 1},
                       {"e_code", "200101"}};
}

// The switch JSON as the switch actions build it.
QJsonObject switchJson(const QString& scenario, const QJsonObject& property = QJsonObject())
{
    return QJsonObject{
            {"eventid", "ID_SCENARIO_SHOW"}, {"from", "ID_APP_PLEXROOM"}, {"scenario", scenario}, {"property", property}};
}

// The property home is checked in with after a lesson. Whole objects are compared, so a leave
// action that passed on one more member of its argument would fail the test.
QJsonObject wayBack(bool kickoff, bool classOver, const QString& scId)
{
    return QJsonObject{{"kickoff", kickoff}, {"isSpeakerClassOver", classOver}, {"sc_id", scId}};
}

QJsonObject report(const QString& courseId, const QString& type)
{
    return QJsonObject{{"sa_course_id", courseId}, {"sa_action_type", type}, {"sa_code", LocalUid}};
}

// runJavaScript() answers later through a callback, so the event loop is run until the callback
// has set done, for at most ten seconds.
QVariant evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

// Enters a course as a user does: once the home window's course page lists it with its enter
// button enabled, a mouse click on that button, until entered says the course is entered. The home
// window reloads its page shortly after it shows; a click the reload swallowed is made again.
bool clickCourseEnter(KcClassRoomHomeWgt* home, const QString& scId, const std::function<bool()>& entered)
{
    KcClassRoomCenterWgt* center = home->centerWidget();
    // A missing centre widget or browser, or a browser widget of another type, leaves view null,
    // and the function gives up before any waiting.
    auto* view = center && center->browser() ? qobject_cast<QWebEngineView*>(center->browser()->getWidget()) : nullptr;
    if (!view)
        return false;
    // An expression that is put into the larger scripts below in place of their own %1. For course
    // 5001 it reads document.querySelector('tr.course[data-sc-id="5001"] button.enter') and yields
    // null while the page has no such row.
    const QString button = QStringLiteral("document.querySelector('tr.course[data-sc-id=\"%1\"] button.enter')").arg(scId);
    // At most three clicks. Each round looks for the button again and measures it anew, because
    // after a reload both the document and the button's position may differ.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const bool listed = QTest::qWaitFor(
                [&] {
                    // The script turns a missing row into false by !!b, so the wait simply goes on
                    // while the page is still loading or the button is disabled.
                    return view->isVisible()
                           && evaluate(view, QStringLiteral("(function () { var b = %1; return !!b && !b.disabled; })()")
                                                     .arg(button))
                                      .toBool();
                },
                30000);
        if (!listed) {
            qWarning() << "the course page never listed course" << scId;
            return false;
        }
        // The button is scrolled to the middle first, because getBoundingClientRect() gives
        // positions relative to the visible part of the page and a click outside it would miss.
        // The flag set on window belongs to this document and is gone once the page is reloaded,
        // which is how a swallowed click is noticed below.
        const QVariantList centre =
                evaluate(view, QStringLiteral("(function () { var b = %1; b.scrollIntoView({block: 'center'});"
                                              " window.kcClickedDocument = true; var r = b.getBoundingClientRect();"
                                              " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                       .arg(button))
                        .toList();
        // Anything but the two coordinates means that the script failed, for instance because the
        // button vanished after it had been listed.
        if (centre.size() != 2)
            return false;
        // The page measures in CSS pixels and the click in widget pixels: at zoom 1.25 a centre of
        // (200, 80) is clicked at (250, 100).
        const qreal zoom = view->zoomFactor();
        const QPoint at(qRound(centre.at(0).toDouble() * zoom), qRound(centre.at(1).toDouble() * zoom));
        // A QWebEngineView takes its input through a child widget, its focus proxy. Mouse events
        // sent to the view itself would not reach the page.
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        // A fresh document has no flag, so the script yields false there and the wait below can
        // end without using up its ten seconds.
        const auto reloaded = [&] {
            return evaluate(view, QStringLiteral("window.kcClickedDocument === true")).toBool() == false;
        };
        (void)QTest::qWaitFor([&] { return entered() || reloaded(); }, 10000);
        // Asked again because the wait also ends on a reload or at its time limit, and only an
        // entered course counts as success.
        if (entered())
            return true;
    }
    qWarning() << "clicks on course" << scId << "entered nothing";
    return false;
}

// The project's demo data with one more course, spoken by the other classroom, in which this
// classroom listens.
QString dataWithListenedCourse(const QString& folder)
{
    QFile demo(KcClassroomServices::demoDataFile());
    // An empty path tells the caller that the demo data could not be read or the new file not be
    // opened; initTestCase() stops on it.
    if (!demo.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject data = QJsonDocument::fromJson(demo.readAll()).object();
    QJsonArray courses = data.value("courses").toArray();
    courses.append(QJsonObject{{"sc_id", ListenedCourse},
                               {"sc_course_number", "880504"},
                               {"type", 1},
                               {"title", "Music: rhythm"},
                               {"start_time", "2025-09-01 10:00:00"},
                               {"end_time", "2025-09-01 10:45:00"},
                               {"speaker", "200102"},
                               {"members", QJsonArray{LocalUid}},
                               {"sc_type", "1"},
                               {"sm_member_status", "1"}});
    // toArray() gave a copy, so the longer array has to be put back under its key. Without this
    // the file would hold the demo courses only.
    data.insert("courses", courses);
    QFile file(folder + "/services-data.json");
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QJsonDocument(data).toJson());
    // The file is flushed and closed as the QFile goes out of scope, so the data is complete on
    // disk before the caller hands the path on.
    return file.fileName();
}

// The push button of parent showing text, or null.
QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    // Children are searched at any depth and the text must match exactly; of several matching
    // buttons the first one found is returned.
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QJsonObject eventMessage(const QString& id, const QJsonObject& property)
{
    return QJsonObject{{"eventid", id}, {"from", "ID_APP_PLEXROOM"}, {"platform", "windows"}, {"property", property}};
}

// Settings of a classroom computer, kept in memory.
class MemoryConfigManager : public IKcConfigManager
{
public:
    QObject* getObject() override { return nullptr; }
    // A key that was not set yields an invalid QVariant.
    QVariant getConfigValue(QString key) override { return m_values.value(key); }
    void setConfigValue(QString key, QVariant value) override { m_values.insert(key, value); }
    void saveConfig() override {}

private:
    QVariantMap m_values;
};

// A scenario manager over recording classroom services. By default its screens are recording
// ones; with programScreens the program's own. Without the recording event handler it makes the
// real one.
struct Rig
{
    explicit Rig(IKcWebDataCommunite* relay, bool programScreens = false, bool recordingHandler = true)
    {
        KcScenarioManager::Services services;
        services.classRoomManager = &classroom;
        // With null the manager makes its own event handler, and the handler member of this Rig
        // then sees no calls.
        services.eventHandler = recordingHandler ? &handler : nullptr;
        services.webDataCommunite = relay;
        if (!programScreens) {
            // The factory captures this Rig and writes to its log and made members, so the Rig
            // must not be moved and both members must be alive whenever the manager asks for a
            // screen.
            services.scenarioFactory = [this](const QString& id, QObject* argument) -> IKcScenario* {
                // An id the manager does not know gets no screen, and since nothing is
                // constructed, no "new" entry reaches the log either.
                if (KcScenarioManager::scenarioIndex(id) == KcScenarioManager::NoScenario)
                    return nullptr;
                auto* scenario = new RecordingScenario(id, argument, &log);
                // Kept in order of creation. scenario() searches this list, and the destructor
                // deletes the recording screens through it.
                made.append(scenario);
                return scenario;
            };
        }
        manager = std::make_unique<KcScenarioManager>(services);
    }

    ~Rig()
    {
        // The program's screens live for the whole run, the services the manager made only as long as
        // it does: the screen a test stopped in is checked out and hidden first, as a switch away
        // does, or its class schedule would later end the class on a deleted event centre.
        if (IKcScenario* current = manager->currentScenario()) {
            current->checkOutScenario();
            current->hideScenario();
        }
        // The manager goes before the recording screens are deleted, so it does not end its life
        // holding pointers to deleted ones.
        manager.reset();
        qDeleteAll(made);
    }

    // Finds a recording screen only once the factory has made it. Before that, and for an id
    // without a screen, the answer is null, which switchOrder() uses when it expects no current
    // screen.
    RecordingScenario* scenario(const QString& id) const
    {
        for (RecordingScenario* scenario : made) {
            if (scenario->getScenarioID() == id)
                return scenario;
        }
        return nullptr;
    }

    // Looks the action up afresh on each call, because another start or command puts new actions
    // under the same ids. Before the first start the answer is null.
    IKcAction* action(const QString& id) const { return manager->actionManager()->getAction(id); }

    WiringClassRoomManager classroom;
    WiringEventHandler handler;
    QStringList log;
    QList<RecordingScenario*> made;
    // Declared last, so the classroom, the handler, the log and the list it works with are
    // constructed before it and destroyed after it.
    std::unique_ptr<KcScenarioManager> manager;
};

} // namespace

// The scenario manager with its switch, the services it makes and hands over, and lessons entered
// and left through the real actions, reported to the back-end stand-in.
class TstScenarioManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before and cleanupTestCase() once after the tests, and
    // init() before each test function and again before each of its data rows.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void switchOrder_data();
    void switchOrder();
    void switchAskedDuringASwitchWaits();
    void screensGetServicesBeforeInit();
    void startRegistersEveryAction();
    void registeredActionTable_data();
    void registeredActionTable();
    void servicesAreWired();
    void enterCourse_data();
    void enterCourse();
    void leaveCourse_data();
    void leaveCourse();
    void programScreensFollowTheLesson();
    void courseActionEndpoint_data();
    void courseActionEndpoint();
    void storedUidSignsInBeforeTheCourseGroup();

private:
    QList<QJsonObject> courseReports() const;
    IKcAction* fastReports(IKcAction* action) const;

    KcTestRoots m_roots;
    std::unique_ptr<KcClassroomServices> m_services;
    // The relay and the network manager are shared by the managers of the single tests, which do
    // not own them; cleanupTestCase() deletes both.
    KcWebDataCommunite* m_relay = nullptr;
    KcNetWorkManager* m_network = nullptr;
};

void TstScenarioManager::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // The home window's course page and pictures, from the build's Environment folder.
    QDir::setSearchPaths(QStringLiteral("envDir"), {QStringLiteral(KC_BIN_DIR "/Environment")});
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
    const QString dataFile = dataWithListenedCourse(m_roots.path());
    QVERIFY(!dataFile.isEmpty());
    m_services = std::make_unique<KcClassroomServices>(dataFile);
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));

    QCoreApplication::instance()->setProperty("HostAddress", m_services->baseUrl());
    QCoreApplication::instance()->setProperty("API_CourseAction", CourseActionApi);
    QCoreApplication::instance()->setProperty("API_IMGroupDestory", ImGroupRemovalApi);
    QCoreApplication::instance()->setProperty("uid", LocalUid);
    // The home window syncs the clock when made: a closed loopback port, never a time server.
    QCoreApplication::instance()->setProperty("daytimeHost", QStringLiteral("127.0.0.1"));
    QCoreApplication::instance()->setProperty("daytimePort", int(kcFreeLoopbackPort()));

    // The engine's device manager is process-wide; made here without a parent, it outlives the
    // managers each test makes and ends.
    QVERIFY(KcEngineFactory::createDeviceManger(nullptr));

    KcWebDataSettings relaySettings;
    relaySettings.serviceUrl = m_services->baseUrl();
    relaySettings.brokerHost = "127.0.0.1";
    // The test starts no broker on this port. The tests ask the relay only for its room and for
    // whether it is active.
    relaySettings.brokerPort = kcFreeLoopbackPort();
    relaySettings.storeFolder = m_roots.path();
    m_relay = new KcWebDataCommunite(relaySettings);
    m_network = new KcNetWorkManager;
}

void TstScenarioManager::cleanupTestCase()
{
    delete m_network;
    delete m_relay;
    m_services.reset();
}

void TstScenarioManager::init()
{
    // Entering a course sets this property. Were it left over from an earlier row, the check in
    // enterCourse() could pass although the action had set nothing, since its rows share one
    // course number.
    QCoreApplication::instance()->setProperty("courseid", QVariant());
}

QList<QJsonObject> TstScenarioManager::courseReports() const
{
    QList<QJsonObject> reports;
    for (const QJsonObject& request : m_services->receivedRequests()) {
        // The path is matched by its end, so a leading slash or a longer prefix in front of the
        // API name makes no difference.
        if (request.value("path").toString().endsWith(CourseActionApi))
            reports.append(request.value("params").toObject());
    }
    return reports;
}

// A refused report is posted once more, at once.
IKcAction* TstScenarioManager::fastReports(IKcAction* action) const
{
    // A null action is passed through untouched, which lets the caller check the returned pointer
    // instead of checking before the call.
    if (action) {
        action->getObject()->setProperty("ReportRetryLimit", 1);
        action->getObject()->setProperty("ReportRetryDelay", 0);
    }
    return action;
}

void TstScenarioManager::switchOrder_data()
{
    // The first id is asked for by startScenario() and the following ones by switchScenario(). The
    // expected list is the complete log, and current names the screen left at the end, empty for
    // none.
    QTest::addColumn<QStringList>("scenarios");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("current");

    // The first screen has no predecessor, so its sequence has neither a checkOut nor a hide
    // entry.
    const QStringList firstHome{"new home", "init home", "checkIn home", "show home"};
    QTest::newRow("first start opens home") << QStringList{Main} << firstHome << Main;
    // The new screen is made and initialised before the old one is checked out, and the old one is
    // hidden only after the new one is shown, so one of the two windows stays up during the
    // switch.
    QTest::newRow("home to speaker")
            << QStringList{Main, SpeakerTeach}
            << firstHome + QStringList{"new speaker", "init speaker", "checkOut home", "checkIn speaker",
                                       "show speaker", "hide home"}
            << SpeakerTeach;
    // Asking for the current screen adds no entry at all, not even a second checkIn.
    QTest::newRow("the current one again") << QStringList{Main, Main} << firstHome << Main;
    // Ids are matched exactly: home's id in lower case is as unknown as the empty string. None of
    // the five requests makes a screen or moves the manager away from home.
    QTest::newRow("prepare and unknown ids")
            << QStringList{Main, ListenerPrepare, SpeakerPrepare, "id_scenario_main", "", "ID_SCENARIO_OTHER"}
            << firstHome << Main;
    // With no screen made and none current, the log stays empty and the manager answers null.
    QTest::newRow("a prepare id before any screen") << QStringList{SpeakerPrepare} << QStringList() << QString();
    // The way goes home, listener, home, listener. "new" and "init" appear once for each screen;
    // the second visit to a screen starts with the check-out of the other one.
    QTest::newRow("screens are made once and kept")
            << QStringList{Main, ListenerTeach, Main, ListenerTeach}
            << firstHome
                       + QStringList{"new listener",   "init listener", "checkOut home",    "checkIn listener",
                                     "show listener",  "hide home",     "checkOut listener", "checkIn home",
                                     "show home",      "hide listener", "checkOut home",    "checkIn listener",
                                     "show listener",  "hide home"}
            << ListenerTeach;
}

void TstScenarioManager::switchOrder()
{
    QFETCH(QStringList, scenarios);
    QFETCH(QStringList, expected);
    QFETCH(QString, current);

    Rig rig(m_relay);
    for (int i = 0; i < scenarios.size(); ++i) {
        // The step number marks which request a check-in came from, so a property that was lost on
        // the way or replaced by an empty one is noticed.
        const QJsonObject json = switchJson(scenarios.at(i), QJsonObject{{"step", i}});
        if (i == 0)
            rig.manager->startScenario(json);
        else
            rig.manager->switchScenario(json);
    }
    QCOMPARE(rig.log, expected);
    // In the row without a screen both sides are null, which is the expected match there.
    QCOMPARE(static_cast<IKcScenario*>(rig.scenario(current)), rig.manager->currentScenario());

    // Every check-in got the whole switch JSON that caused it.
    for (RecordingScenario* scenario : qAsConst(rig.made)) {
        for (const QJsonObject& json : scenario->checkIns()) {
            QCOMPARE(json.value("scenario").toString(), scenario->getScenarioID());
            QCOMPARE(json, switchJson(scenario->getScenarioID(), json.value("property").toObject()));
            QVERIFY(json.value("property").toObject().contains("step"));
        }
    }
}

// A screen that asks to leave while it is being shown (a class entered after its end): the switch
// back runs once the switch to it has finished, and the screen does not stay current.
void TstScenarioManager::switchAskedDuringASwitchWaits()
{
    Rig rig(m_relay);
    rig.manager->startScenario(switchJson(Main, QJsonObject{{"step", 0}}));
    // One visit to the speaker screen and back, because the screen has to exist before its onShow
    // can be set.
    rig.manager->switchScenario(switchJson(SpeakerTeach, QJsonObject{{"step", 1}}));
    rig.manager->switchScenario(switchJson(Main, QJsonObject{{"step", 2}}));
    RecordingScenario* speaker = rig.scenario(SpeakerTeach);
    QVERIFY(speaker);
    // The recording screen runs this at the end of its showScenario(), so the request for step 4
    // reaches the manager while the switch of step 3 still has home to hide.
    speaker->onShow = [&rig] { rig.manager->switchScenario(switchJson(Main, QJsonObject{{"step", 4}})); };
    rig.log.clear();

    rig.manager->switchScenario(switchJson(SpeakerTeach, QJsonObject{{"step", 3}}));
    // The fourth entry is the one that matters: had the inner request run at once, "checkOut
    // speaker" would stand before "hide home".
    QCOMPARE(rig.log, (QStringList{"checkOut home", "checkIn speaker", "show speaker", "hide home", "checkOut speaker",
                                   "checkIn home", "show home", "hide speaker"}));
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(rig.scenario(Main)));
    // Home was also checked in with steps 0 and 2. Step 4 shows that the last check-in came from
    // the request made during the showing.
    QCOMPARE(rig.scenario(Main)->checkIns().last().value("property").toObject().value("step").toInt(), 4);
}

void TstScenarioManager::screensGetServicesBeforeInit()
{
    Rig rig(m_relay);
    MemoryConfigManager config;
    RecordingAndroidDevManager companion;
    // The setters come before the start, since a recording screen copies the services it holds at
    // the moment of its initScenario() and a later change would not show in that copy.
    rig.manager->setNetWorkManager(m_network);
    rig.manager->setConfigManager(&config);
    rig.manager->setAndroidDevManager(&companion);

    rig.manager->startScenario(KcTandemApp::buildStartJson(QString()));
    rig.manager->switchScenario(switchJson(SpeakerTeach));
    rig.manager->switchScenario(switchJson(ListenerTeach));
    QCOMPARE(rig.made.size(), 3);

    for (RecordingScenario* scenario : qAsConst(rig.made)) {
        const RecordingScenario::Services& held = scenario->servicesAtInit();
        // The factory is handed the manager itself as the argument for the screen's constructor.
        QCOMPARE(scenario->constructorArgument(), rig.manager.get());
        QCOMPARE(held.actions, rig.manager->actionManager());
        QCOMPARE(held.network, static_cast<IKcNetWorkManager*>(m_network));
        QCOMPARE(held.config, static_cast<IKcConfigManager*>(&config));
        QCOMPARE(held.classroom, static_cast<IKcClassRoomManager*>(&rig.classroom));
        QCOMPARE(held.devices, KcEngineFactory::deviceManager());
        QCOMPARE(held.transfor, rig.manager->netCommandsTransfor());
        QCOMPARE(held.handler, static_cast<IKcEventHandler*>(&rig.handler));
        QCOMPARE(held.center, rig.manager->eventCenter());
        // The comparisons above would also hold for two null pointers, so the two services the
        // manager makes itself are checked to exist.
        QVERIFY(held.transfor && held.center);
    }
    // The start JSON opened home with an empty property.
    QCOMPARE(rig.scenario(Main)->checkIns().first(), KcTandemApp::buildStartJson(QString()));
}

void TstScenarioManager::startRegistersEveryAction()
{
    // The five switch ids and the two lesson actions. None of them is registered before the first
    // start, not even on a fully constructed manager.
    const QStringList ids{Main, SpeakerPrepare, SpeakerTeach, ListenerPrepare, ListenerTeach, EnterAction, LeaveAction};
    Rig rig(m_relay);
    for (const QString& id : ids)
        QVERIFY2(!rig.action(id), qPrintable(id));

    rig.manager->startScenario(switchJson(Main));
    QList<IKcAction*> first;
    for (const QString& id : ids) {
        IKcAction* action = rig.action(id);
        QVERIFY2(action, qPrintable(id));
        // The action carries its id as a property too, so the key it is registered under and the
        // id it bears are compared here.
        QCOMPARE(action->getObject()->property("ID").toString(), id);
        QCOMPARE(action->getObject()->parent(), rig.manager.get());
        first.append(action);
    }
    const QStringList afterStart = rig.log;

    // A second start registers new actions and, home being current, switches nothing.
    rig.manager->startScenario(switchJson(Main, QJsonObject{{"again", true}}));
    for (int i = 0; i < ids.size(); ++i)
        QVERIFY2(rig.action(ids.at(i)) && rig.action(ids.at(i)) != first.at(i), qPrintable(ids.at(i)));
    // The second JSON differs from the first in its property, yet it asks for the current screen,
    // so neither the log nor the number of check-ins grows.
    QCOMPARE(rig.log, afterStart);
    QCOMPARE(rig.scenario(Main)->checkIns().size(), 1);

    // The command entry does what the start does.
    IKcAction* enterBefore = rig.action(EnterAction);
    // The command both registers the actions anew and makes the switch, which is why the enter
    // action noted above must have been replaced.
    rig.manager->receiveScenarioCommand(switchJson(SpeakerTeach));
    QVERIFY(rig.action(EnterAction) != enterBefore);
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(rig.scenario(SpeakerTeach)));

    // The registered switch actions drive this manager; a prepare id changes nothing.
    rig.action(ListenerPrepare)->triggerAction();
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(rig.scenario(SpeakerTeach)));
    rig.action(ListenerTeach)->triggerAction();
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(rig.scenario(ListenerTeach)));
    // Triggered without an argument, the switch action sends a JSON with an empty property.
    QCOMPARE(rig.scenario(ListenerTeach)->checkIns().last(), switchJson(ListenerTeach));
}

void TstScenarioManager::registeredActionTable_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("engineEvent");

    // Pairs of an id and the class its action must have. The actions of this list must have the
    // manager as their parent; those of the next list must have no parent at all.
    const QList<std::pair<const char*, const char*>> application{
            {"ID_SCENARIO_MAIN", "KcSwitchScenarioAction"},
            {"ID_SCENARIO_SPEAKERPREPARE", "KcSwitchScenarioAction"},
            {"ID_SCENARIO_SPEAKERTEACH", "KcSwitchScenarioAction"},
            {"ID_SCENARIO_LISTENERPREPARE", "KcSwitchScenarioAction"},
            {"ID_SCENARIO_LISTENERTEACH", "KcSwitchScenarioAction"},
            {"ID_SCENARIO_USERENTERCLASSROOM", "KcEnterClassRoomAction"},
            {"ID_SCENARIO_LEAVE_CLASSROOM", "KcLeaveClassRoomAction"},
            {"ID_SCENARIO_LISTENER_MUTEALLAUDIO", "KcMuteAllAudioAction"},
            {"ID_SCENARIO_LISTENER_CANCELMUTEALLAUDIO", "KcCancelMuteAllAudioAction"},
            {"ID_SCENARIO_LISTENER_MUTEAUDIO", "KcMuteAudioAction"},
            {"ID_SCENARIO_USERRESERVATION", "KcReservationAction"},
            {"ID_SWITCH_WINDOWSTATE", "KcSwitchWindowStateAction"},
            {"ID_TEST", "KcAudioTestAction"},
            {"ID_VIDEO_SD_HD", "KcVideoSDAction"},
            {"ID_SUBMIT", "KcFeedbackSubmitAction"},
            {"ID_CHECK_UPDATE", "KcAboutUpdateAction"},
            {"ID_SYSTEM_EXIT", "KcSystemExitAction"},
            {"ID_NET_DELETE_ALL", "KcDeleteAllAction"},
            {"ID_NET_DELETE_OTHER", "KcDeleteOtherAction"},
            {"ID_NET_DELETE_OWN", "KcDeleteOwnAction"},
    };
    const QList<std::pair<const char*, const char*>> engineEvents{
            {"ID_SCENARIO_USERJOIN", "KcEventUserJoinAction"},
            {"ID_SCENARIO_USER_LEAVE", "KcEventUserLeaveAction"},
            {"ID_SCENARIO_MESSAGE", "KcEventUserHandupAction"},
            {"ID_SCENARIO_USER_BEGININTERACTIVE", "KcEventUserBeginInteractiveAction"},
            {"ID_SCENARIO_DEVICE_VOLUME", "KcEventDeviceVolumeAction"},
            {"ID_SDKCALLBACK_RECEVIEMSG", "KcEventRecevieMsgAction"},
    };
    // The id also serves as the name of the row, so a failure names the action concerned.
    for (const auto& row : application)
        QTest::newRow(row.first) << QString(row.first) << QString(row.second) << false;
    for (const auto& row : engineEvents)
        QTest::newRow(row.first) << QString(row.first) << QString(row.second) << true;
}

// After the start every action of the program is found under its id, of its class; the actions
// the engine hands events to have no parent, the others belong to the manager.
void TstScenarioManager::registeredActionTable()
{
    QFETCH(QString, id);
    QFETCH(QString, className);
    QFETCH(bool, engineEvent);

    // Each row starts a manager of its own, so no row depends on actions registered for another.
    Rig rig(m_relay);
    rig.manager->startScenario(switchJson(Main));
    IKcAction* action = rig.action(id);
    QVERIFY2(action, qPrintable(id));
    QObject* object = action->getObject();
    // Twin class names of other libraries live in namespaces: the class is named by its last part.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()).section("::", -1), className);
    QCOMPARE(object->property("ID").toString(), id);
    QCOMPARE(object->parent(), engineEvent ? nullptr : static_cast<QObject*>(rig.manager.get()));

    // The join and hand-up getters are passed ids their actions do not bear.
    QVERIFY(!rig.action("ID_SCENARIO_USER_JOIN"));
    QVERIFY(!rig.action("ID_SCENARIO_USER_HANDUP"));
}

void TstScenarioManager::servicesAreWired()
{
    Rig rig(m_relay);
    IKcScenarioManager* asInterface = rig.manager.get();
    // This and the next lookup work only if the manager declares the interface to Qt's meta-object
    // system, and the second one also needs the interface's id string to stay exactly as it is
    // spelled here.
    QCOMPARE(qobject_cast<IKcScenarioManager*>(rig.manager.get()), asInterface);
    QCOMPARE(rig.manager->qt_metacast("com.zqt.PlexRoom.IKcScenarioManager/1.0"), static_cast<void*>(asInterface));
    QCOMPARE(asInterface->getObject(), rig.manager.get());

    // Construction: the classroom manager gets the devices and the event handler; the event centre the relay.
    QCOMPARE(rig.classroom.deviceManager(), KcEngineFactory::deviceManager());
    QCOMPARE(rig.classroom.eventHandler(), static_cast<IKcEventHandler*>(&rig.handler));
    QCOMPARE(rig.manager->eventHandler(), static_cast<IKcEventHandler*>(&rig.handler));
    QVERIFY(rig.manager->userActionController());
    QVERIFY(rig.manager->netCommandsTransfor());
    QVERIFY(rig.manager->eventCenter());
    QCOMPARE(rig.manager->webDataCommunite(), static_cast<IKcWebDataCommunite*>(m_relay));
    QCOMPARE(KcEventCenter::webDataCommunite(), static_cast<IKcWebDataCommunite*>(m_relay));
    QCOMPARE(rig.manager->eventCenter()->getObject()->parent(), rig.manager.get());
    // Construction alone makes no screen; the first one comes with startScenario().
    QCOMPARE(rig.manager->currentScenario(), nullptr);

    // The network centre: its requester goes to the event handler, its sink to the user-action log.
    FakeHttpRequester requester;
    RecordingUserActionManager sink;
    FakeNetWorkManager network(&requester, &sink, nullptr);
    // With no network centre held so far, a null one is accepted and leaves the event handler
    // without a requester.
    rig.manager->setNetWorkManager(nullptr);
    QCOMPARE(rig.handler.requester(), nullptr);
    rig.manager->setNetWorkManager(&network);
    QCOMPARE(rig.handler.requester(), static_cast<IKcHttpRequester*>(&requester));
    rig.manager->userActionController()->reportUserAction("probe");
    // The probe goes in at the manager's user-action controller and has to come out exactly once
    // at the sink of the network centre set above.
    QCOMPARE(sink.reports().size(), 1);
    // A null centre later keeps the one held.
    rig.manager->setNetWorkManager(nullptr);
    rig.manager->startScenario(switchJson(Main));
    QCOMPARE(rig.scenario(Main)->servicesAtInit().network, static_cast<IKcNetWorkManager*>(&network));

    MemoryConfigManager config;
    rig.manager->setConfigManager(&config);
    QCOMPARE(rig.classroom.configManager(), static_cast<IKcConfigManager*>(&config));

    RecordingAndroidDevManager companion;
    rig.manager->setAndroidDevManager(&companion);
    // The wiring goes both ways: the companion manager learns the event handler, and the classroom
    // manager learns the companion manager.
    QCOMPARE(companion.eventHandler(), static_cast<IKcEventHandler*>(&rig.handler));
    QCOMPARE(rig.classroom.androidDevManager(), static_cast<IKcAndroidDevManager*>(&companion));
}

void TstScenarioManager::enterCourse_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("join");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("accepted");

    // The columns follow one entry through the program: the role in the record, the screen it
    // opens, the call the classroom manager gets, the report type, and whether the back end
    // accepts the report.
    QTest::newRow("speaker") << 1 << KnownCourse << SpeakerTeach << "joinClassRoomAsSpeaker" << "2" << true;
    QTest::newRow("listener") << 2 << KnownCourse << ListenerTeach << "joinClassRoom" << "1" << true;
    // The screen opens and the classroom is joined although the back end refuses the report, so
    // entering must not depend on the answer.
    QTest::newRow("course unknown to the back end") << 1 << "9999" << SpeakerTeach << "joinClassRoomAsSpeaker" << "2"
                                                    << false;
}

void TstScenarioManager::enterCourse()
{
    QFETCH(int, type);
    QFETCH(QString, courseId);
    QFETCH(QString, screen);
    QFETCH(QString, join);
    QFETCH(QString, code);
    QFETCH(bool, accepted);

    Rig rig(m_relay);
    rig.manager->setNetWorkManager(m_network);
    rig.manager->startScenario(KcTandemApp::buildStartJson(QString()));
    IKcAction* enter = fastReports(rig.action(EnterAction));
    QVERIFY(enter);

    const int before = courseReports().size();
    // The requester is reached as a plain QObject, so the signal has to be named by its text. Its
    // first argument is the API and its second the reply.
    QSignalSpy answers(m_network->getHttpRequester()->getObject(),
                       SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    const QJsonObject record = courseRecord(type, courseId);
    enter->triggerAction(record);

    // Nothing is waited for from here down to the handler's calls: the action has finished the
    // switch and the joining by the time triggerAction() returns.
    QCOMPARE(QCoreApplication::instance()->property("courseid").toString(), CourseNumber);
    RecordingScenario* teach = rig.scenario(screen);
    QVERIFY(teach);
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(teach));
    QCOMPARE(teach->checkIns(), QList<QJsonObject>{switchJson(screen, record)});
    // Only the last four entries are compared, because before them the log holds the start of home
    // and the making of the teaching screen.
    QCOMPARE(rig.log.mid(rig.log.size() - 4),
             (QStringList{"checkOut home", "checkIn " + RecordingScenario::shortName(screen),
                          "show " + RecordingScenario::shortName(screen), "hide home"}));
    QCOMPARE(rig.classroom.calls(), QStringList{join});
    QCOMPARE(rig.classroom.getClassRoomInfo(), record);
    QCOMPARE(rig.handler.calls(), QStringList{"joinCourseGroup(0,,0,)"});

    // Accepted: one report. Refused: the report once more, then no more.
    const int expected = accepted ? 1 : 2;
    QTRY_COMPARE(answers.count(), expected);
    for (const QList<QVariant>& answer : qAsConst(answers)) {
        QCOMPARE(answer.at(0).toString(), CourseActionApi);
        QCOMPARE(answer.at(1).toJsonObject().value("success").toBool(), accepted);
    }
    // Leaves an unwanted further report time to arrive; otherwise the count below would be taken
    // too early to notice it.
    QTest::qWait(200);
    const QList<QJsonObject> reports = courseReports().mid(before);
    QCOMPARE(reports.size(), expected);
    for (const QJsonObject& params : reports)
        QCOMPARE(params, report(courseId, code));
}

void TstScenarioManager::leaveCourse_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("kickoff");
    QTest::addColumn<bool>("classOver");
    QTest::addColumn<QString>("code");

    // An empty code means that no report may follow the leaving. The two flags are what the leave
    // action is told and what home must find in its property.
    QTest::newRow("speaker, class over") << 1 << false << true << "3";
    QTest::newRow("speaker leaves, class goes on") << 1 << false << false << QString();
    QTest::newRow("listener") << 2 << false << false << "4";
    // For a listener neither flag changes the report: it is "4" with both of them set, just as
    // with neither.
    QTest::newRow("listener kicked off after class over") << 2 << true << true << "4";
}

void TstScenarioManager::leaveCourse()
{
    QFETCH(int, type);
    QFETCH(bool, kickoff);
    QFETCH(bool, classOver);
    QFETCH(QString, code);

    Rig rig(m_relay);
    rig.manager->setNetWorkManager(m_network);
    rig.manager->startScenario(KcTandemApp::buildStartJson(QString()));
    const int before = courseReports().size();
    QSignalSpy answers(m_network->getHttpRequester()->getObject(),
                       SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    rig.action(EnterAction)->triggerAction(courseRecord(type));
    // The answer to the entry report is awaited first, so that the second answer below can only
    // belong to the leaving.
    QTRY_COMPARE(answers.count(), 1);
    const QString screen = RecordingScenario::shortName(type == 1 ? SpeakerTeach : ListenerTeach);

    // The record's other members do not travel home: only the three way-back values.
    rig.action(LeaveAction)->triggerAction(QJsonObject{
            {"kickoff", kickoff}, {"isSpeakerClassOver", classOver}, {"sc_id", KnownCourse}, {"type", type}});

    RecordingScenario* home = rig.scenario(Main);
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(home));
    QCOMPARE(home->checkIns().last(), switchJson(Main, wayBack(kickoff, classOver, KnownCourse)));
    QCOMPARE(rig.log.mid(rig.log.size() - 4),
             (QStringList{"checkOut " + screen, "checkIn home", "show home", "hide " + screen}));
    QCOMPARE(rig.classroom.calls().last(), QString("leaveClassRoom"));

    // A report that must not come cannot be waited for, so some time is allowed to pass and the
    // count then has to show the entry report alone.
    if (code.isEmpty()) {
        QTest::qWait(300);
        QCOMPARE(courseReports().size(), before + 1);
        QCOMPARE(answers.count(), 1);
    } else {
        QTRY_COMPARE(answers.count(), 2);
        QCOMPARE(courseReports().size(), before + 2);
        QCOMPARE(courseReports().last(), report(KnownCourse, code));
        QCOMPARE(answers.last().at(1).toJsonObject().value("success").toBool(), true);
    }
}

void TstScenarioManager::programScreensFollowTheLesson()
{
    // The lessons are held inside the demo course's hours: past its end the speaker screen ends
    // the class by itself.
    KcSystemClock::instance()->setTestTime(QDateTime(QDate(2025, 9, 1), QTime(8, 10)));
    // The guard runs on each way out of the function, including the early return of a failed
    // check, so the lesson's test time does not carry over into later tests.
    const auto realTime = qScopeGuard([] { KcSystemClock::instance()->setTestTime(QDateTime()); });
    // Outlives the screens that may hold it.
    std::unique_ptr<KcUser> raiser;
    // The program's own screens and the manager's own event handler are used here. The classroom
    // manager stays the recording one, so its calls and sent messages can still be checked.
    Rig rig(m_relay, true, false);
    rig.manager->setNetWorkManager(m_network);
    IKcEventHandler* handler = rig.manager->eventHandler();
    QVERIFY(handler && handler != &rig.handler);
    QSignalSpy answers(m_network->getHttpRequester()->getObject(),
                       SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    const int before = courseReports().size();

    rig.manager->startScenario(KcTandemApp::buildStartJson(QString()));
    auto* home = dynamic_cast<KcScenarioMain*>(rig.manager->scenario(Main));
    QVERIFY(home && home->homeWindow());
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(home));
    QVERIFY(home->homeWindow()->isVisible());
    QVERIFY(home->homeWindow()->isWindow());

    // A speaker lesson, entered with a click on the home page and ended there by the teacher.
    QVERIFY(clickCourseEnter(home->homeWindow(), KnownCourse, [&] { return rig.manager->scenario(SpeakerTeach); }));
    // The manager answers null for this id until the screen has been made, which is why the click
    // above could take the pointer as its sign that the course was entered.
    auto* speaker = dynamic_cast<KcScenarioSpeakerTeach*>(rig.manager->scenario(SpeakerTeach));
    QVERIFY(speaker && speaker->teachWindow());
    KcScenarioSpeakerTeachWindow* speakerWindow = speaker->teachWindow();
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(speaker));
    QVERIFY(speakerWindow->isVisible());
    QVERIFY(!home->homeWindow()->isVisible());
    // The course as the back end lists it, with this classroom as its speaker.
    const QJsonObject spoken = speakerWindow->classData();
    QCOMPARE(spoken.value("sc_id").toString(), KnownCourse);
    QCOMPARE(spoken.value("sc_course_number").toString(), CourseNumber);
    QCOMPARE(spoken.value("e_code").toString(), LocalUid);
    QCOMPARE(spoken.value("uid").toString(), LocalUid);
    QCOMPARE(spoken.value("type").toInt(), 1);
    // The lesson's whiteboard room is entered through the event centre.
    QCOMPARE(m_relay->room(), CourseNumber);
    QVERIFY(m_relay->isActive());

    // A listener classroom of the lesson, in no other lesson of the test, raises its hand.
    raiser = std::make_unique<KcUser>(QJsonObject{{"uid", "200103"}, {"realname", "Teacher"}}, 1, true, false,
                                      &rig.classroom);
    // The hand-up event carries only a uid. The user object that the window lists comes from the
    // classroom manager, so the user has to be known there before the event is sent.
    rig.classroom.putUser(200103, raiser.get());
    const QJsonObject handUp = eventMessage("ID_USER_HANDUP", QJsonObject{{"uid", 200103}, {"isHandup", true}});
    handler->dispatchEvent(handUp);
    QCOMPARE(speakerWindow->handupUsers(), QList<IKcUser*>{raiser.get()});
    // The answers are counted over the whole sequence and mark its stages: 1 after this entry, 3
    // after the class over with its group removal, 4 and 5 for the start and end of the listener
    // lesson, 6 for the last entry.
    QTRY_COMPARE(answers.count(), 1);

    // Class over as the teacher ends it: the panel's button, then the dialog's confirmation.
    auto* classOverButton = speakerWindow->panel()->findChild<QPushButton*>("KcSPeakerClassOverBtn");
    QVERIFY(classOverButton && classOverButton->isVisible());
    QTest::mouseClick(classOverButton, Qt::LeftButton);
    KcBaseDialog* classOverDialog = speakerWindow->classOverDialog();
    QVERIFY(classOverDialog && classOverDialog->isVisible());
    // The panel's button only opens the question. Until it is confirmed the lesson goes on and the
    // speaker screen stays current.
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(speaker));
    // Without a loaded translation tr() answers the text id itself, so the search then looks for a
    // button that shows this id.
    QPushButton* confirm = buttonWithText(classOverDialog, QObject::tr("ID_SETTING_OKBUTTOM"));
    QVERIFY(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(home));
    QVERIFY(home->homeWindow()->isVisible());
    QVERIFY(!speakerWindow->isVisible());
    // The class over is told to the other classrooms by exactly one message, sent through the
    // classroom manager.
    QCOMPARE(rig.classroom.sentMessages().size(), 1);
    QCOMPARE(rig.classroom.sentMessages().first().value("eventid").toString(), QString("ID_CLASS_OVER"));
    QCOMPARE(rig.classroom.sentMessages().first().value("property").toObject().value("uid").toInt(),
             LocalUid.toInt());
    QCOMPARE(home->homeProperty(), wayBack(false, true, KnownCourse));
    // Back home online after the class: the class-share code is offered.
    QVERIFY(home->homeWindow()->findChild<KcLiveShare*>());
    QVERIFY(!m_relay->isActive());
    // The report "3" and the removal of the lesson's IM group, named by the course it entered.
    QTRY_COMPARE(answers.count(), 3);
    // The search covers the requests of the whole run, so the single entry expected below also
    // says that no earlier test asked for the removal of a group.
    QStringList removals;
    for (const QJsonObject& request : m_services->receivedRequests()) {
        // Going through QVariant reads the id alike whether it was sent as a number or as a
        // string; toString() on the JSON value would give an empty text for a number.
        if (request.value("path").toString().endsWith(ImGroupRemovalApi))
            removals.append(request.value("params").toObject().value("im_id").toVariant().toString());
    }
    QCOMPARE(removals, QStringList{CourseNumber});

    // Checked out, the speaker window no longer hears the lesson's events.
    handler->dispatchEvent(handUp);
    // The same message put the user into this list during the lesson. An empty list therefore
    // shows both that leaving cleared it and that the event no longer reaches the window.
    QVERIFY(speakerWindow->handupUsers().isEmpty());

    // A listener lesson (another classroom speaks), ended by the speaker's class over.
    QVERIFY(clickCourseEnter(home->homeWindow(), ListenedCourse, [&] { return rig.manager->scenario(ListenerTeach); }));
    auto* listener = dynamic_cast<KcScenarioListenerTeach*>(rig.manager->scenario(ListenerTeach));
    QVERIFY(listener && listener->teachWindow());
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(listener));
    QCOMPARE(listener->getScenarioMainWindow(), listener->teachWindow());
    QVERIFY(listener->teachWindow()->isVisible());
    QCOMPARE(listener->teachWindow()->classRecord().value("sc_id").toVariant().toString(), ListenedCourse);
    QVERIFY(m_relay->isActive());
    QTRY_COMPARE(answers.count(), 4);

    handler->dispatchEvent(eventMessage("ID_CLASS_OVER", QJsonObject{{"uid", 200101}}));
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(home));
    QVERIFY(!listener->teachWindow()->isVisible());
    // Ended from outside, the listener lesson comes home with both flags false and no course id,
    // although its report still names the course, as the list at the end shows.
    QCOMPARE(home->homeProperty(), wayBack(false, false, QString()));
    QVERIFY(!m_relay->isActive());
    QTRY_COMPARE(answers.count(), 5);

    // Signed in elsewhere during a speaker lesson: kicked off, the class going on, so no report.
    QVERIFY(clickCourseEnter(home->homeWindow(), KnownCourse,
                             [&] { return rig.manager->currentScenario() == static_cast<IKcScenario*>(speaker); }));
    // The speaker screen exists since the first lesson, so the click above had to wait for it to
    // be current; its mere existence would have counted as entered straight away.
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(speaker));
    QTRY_COMPARE(answers.count(), 6);
    // The state is announced by emitting the login manager's own signal, so no second sign-in
    // takes place.
    emit m_network->loginManager()->sglLoginStateChanged(LoginStateSignedInElsewhere);
    QCOMPARE(rig.manager->currentScenario(), static_cast<IKcScenario*>(home));
    QCOMPARE(home->homeProperty(), wayBack(true, false, KnownCourse));
    QTRY_VERIFY(home->homeWindow()->findChild<KcBaseDialog*>("kickOffDialog"));

    // Each of the three lessons shows as one join and one leave, whether the teacher, the other
    // side or the sign-in state ended it.
    QCOMPARE(rig.classroom.calls(), (QStringList{"joinClassRoomAsSpeaker", "leaveClassRoom", "joinClassRoom",
                                                 "leaveClassRoom", "joinClassRoomAsSpeaker", "leaveClassRoom"}));
    QTest::qWait(200);
    const QList<QJsonObject> reports = courseReports().mid(before);
    // Five reports stand against six answers: one answer belonged to the removal of the group. The
    // kicked-off lesson appears with its entry "2" only.
    QCOMPARE(reports, (QList<QJsonObject>{report(KnownCourse, "2"), report(KnownCourse, "3"), report(ListenedCourse, "1"),
                                          report(ListenedCourse, "4"), report(KnownCourse, "2")}));
    // The screens were made once each.
    QCOMPARE(rig.manager->scenario(Main), static_cast<IKcScenario*>(home));
}

using Params = QMap<QString, QString>;

void TstScenarioManager::courseActionEndpoint_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("errCode");

    // The accepted rows answer with errCode 0. Each later row has one thing wrong, so its errCode
    // can be put down to that one value.
    QTest::newRow("entry report") << Params{{"sa_course_id", "5002"}, {"sa_action_type", "1"}, {"sa_code", "200102"}}
                                  << true << 0;
    // A report may name a user by sa_uid in place of the classroom's sa_code; only when both are
    // absent, as in the last row, is it refused with 4.
    QTest::newRow("about a user") << Params{{"sa_course_id", "5001"}, {"sa_action_type", "8"}, {"sa_uid", "200102"}}
                                  << true << 0;
    QTest::newRow("no course") << Params{{"sa_action_type", "1"}, {"sa_code", "200102"}} << false << 1;
    QTest::newRow("unknown course") << Params{{"sa_course_id", "77"}, {"sa_action_type", "1"}, {"sa_code", "200102"}}
                                    << false << 2;
    QTest::newRow("empty action type") << Params{{"sa_course_id", "5001"}, {"sa_action_type", ""}, {"sa_code", "200102"}}
                                       << false << 3;
    // A type that is not a number is refused with the same errCode as an empty one, although
    // course and classroom are both valid.
    QTest::newRow("action type not a number")
            << Params{{"sa_course_id", "5001"}, {"sa_action_type", "two"}, {"sa_code", "200102"}} << false << 3;
    QTest::newRow("nobody reports") << Params{{"sa_course_id", "5001"}, {"sa_action_type", "2"}} << false << 4;
}

// The back-end stand-in answers course-action reports as the back end does.
void TstScenarioManager::courseActionEndpoint()
{
    // The alias is needed here: the comma in QMap<QString, QString> would split the type into two
    // macro arguments.
    QFETCH(Params, params);
    QFETCH(bool, success);
    QFETCH(int, errCode);

    IKcHttpRequester* requester = m_network->getHttpRequester();
    // The spy has to be in place before the request is sent, or an early answer could be lost.
    QSignalSpy answers(requester->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    requester->sendRequest(params, CourseActionApi, m_services->baseUrl(), 0);
    QVERIFY(answers.wait());
    const QJsonObject reply = answers.first().at(1).toJsonObject();
    QCOMPARE(reply.value("success").toBool(), success);
    QCOMPARE(reply.value("errCode").toInt(), errCode);

    // The parameters are rebuilt as JSON strings and compared as a whole, so the check also covers
    // that none was dropped or added and that a value such as "5001" arrived as text.
    QJsonObject sent;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        sent.insert(it.key(), it.value());
    QCOMPARE(courseReports().last(), sent);
}

// A classroom signed in on an earlier run (the login manager keeps its uid and account) is signed
// in to the IM service again before home opens, so that entering a course creates its group and
// reports the classroom.
void TstScenarioManager::storedUidSignsInBeforeTheCourseGroup()
{
    // Signing in needs a broker that answers, so one is started here and lives until the end of
    // this function.
    KcMosquitto broker;
    QVERIFY2(broker.start(), qPrintable(broker.errorString()));
    QCoreApplication* app = QCoreApplication::instance();
    // The properties that lead to the broker and to the signing API are set before startLogin(),
    // which takes no such addresses as arguments.
    app->setProperty("IMBrokerHost", broker.host());
    app->setProperty("IMBrokerPort", broker.port());
    app->setProperty("API_GetIMSigName", "/api/im/getsign");
    app->setProperty("ProjectName", "VaronClass");
    // initTestCase() had set this property. It is cleared so that the uid found after the login
    // must have come from the value stored in the login manager.
    app->setProperty("uid", QVariant());
    m_network->loginManager()->setValue("uid", LocalUid);
    m_network->loginManager()->setValue("mobile", "13800000101");
    // Marks where the login's own requests begin, so that the check of their paths is not
    // disturbed by requests of earlier tests.
    const int first = m_services->receivedRequests().size();

    KcLogin login;
    QSignalSpy done(&login, &KcLogin::sigLoginSucessed);
    login.startLogin(m_network);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(app->property("uid").toString(), LocalUid);
    QCOMPARE(app->property("defaultSchoolName").toString(), QString("Varon Demo School"));
    QCOMPARE(app->property("defaultClassRoomName").toString(), QString("Speaker Classroom 1"));
    QVERIFY(KcIM::getInstance()->isConnected());
    QCOMPARE(KcIM::getInstance()->identifier(), LocalUid);
    QVERIFY(login.prepareWidget()->isHidden());
    QStringList paths;
    for (const QJsonObject& request : m_services->receivedRequests().mid(first))
        paths << request.value("path").toString();
    // With a stored uid the login must get by without the equipinfo request; on failure the
    // message lists the paths that were asked for.
    QVERIFY2(paths.filter("equipinfo").isEmpty(), qPrintable(paths.join(", ")));

    // Home, then the course through the real event handler and IM client.
    Rig rig(m_relay, false, false);
    rig.manager->setNetWorkManager(m_network);
    rig.manager->startScenario(KcTandemApp::buildStartJson(QString()));
    // Made before the action is triggered, because the result of creating the group arrives later
    // and only a spy already listening would record it.
    QSignalSpy imResults(KcIM::getInstance(), &KcIM::sigResult);
    const int reportsBefore = courseReports().size();
    fastReports(rig.action(EnterAction))->triggerAction(courseRecord(1));
    QTRY_VERIFY_WITH_TIMEOUT(!imResults.isEmpty(), 15000);
    const QJsonObject created = imResults.first().first().toJsonObject();
    // The key is spelled this way in the result itself, so it has to be written the same here.
    QCOMPARE(created.value("RequstType").toString(), QString("CreateGroup"));
    QCOMPARE(created.value("GroupId").toString(), CourseNumber);
    QVERIFY2(created.value("Success").toBool(), QJsonDocument(created).toJson().constData());
    QVERIFY(KcIM::getInstance()->joinedGroups().contains(CourseNumber));
    QTRY_COMPARE(courseReports().size(), reportsBefore + 1);
    // Gives a second report time to show up before the list is compared with the single expected
    // one.
    QTest::qWait(200);
    QCOMPARE(courseReports().mid(reportsBefore), QList<QJsonObject>{report(KnownCourse, "2")});

    // The IM client is reached through getInstance() and the login manager belongs to the shared
    // network manager, so both outlive this test. The client is signed out while the broker still
    // runs, and the stored sign-in is emptied.
    KcIM::getInstance()->logout();
    m_network->loginManager()->setValue("uid", QString());
    m_network->loginManager()->setValue("mobile", QString());
}

// The home window's course page is a web view: shared OpenGL contexts before the application.
int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Declared after the application, so the test object and what it holds are destroyed while the
    // application still exists.
    TstScenarioManager test;
    // qExec() answers 0 when no test failed, and as the exit code this tells whoever started the
    // program how the run ended.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scenariomanager.moc"
