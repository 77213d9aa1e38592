/*
 * Exercises KcScenario through a small subclass that opens up its protected members. One group
 * checks the values a new scenario starts with and the services handed to it. The other sends
 * video-switch events and reads the outcome from the classroom's recorded profiles, the source
 * manager's recorded switches and the "VisualizerRunning" property. The scenario takes its uid, HD
 * and interaction state from application properties, which are shared by the whole process, so
 * they are cleared around each test.
 */
#include "fakeloginmanager.h"
#include "fakenetworkmanager.h"
#include "recordinguseractionmanager.h"
#include "recordingclassroommanager.h"
#include "recordingvideosourcemanager.h"
#include "recordingeventhandler.h"

#include "kcscenario.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QtTest>

namespace {
// A screen as the scenario libraries derive it, with the members in view.
class ProbeScenario : public KcScenario
{
public:
    ProbeScenario()
        : KcScenario(nullptr)
    {
        // The base leaves the ID to the derived screen, which sets it in its constructor.
        m_scenarioID = QStringLiteral("ID_SCENARIO_SPEAKERTEACH");
    }
    double scaleFactor() const { return m_scaleFactor; }
    IKcLoginManager* loginManager() const { return m_loginManager; }
};

// Stands in for services that need no working object here. Each use has a different value, so a
// getter returning the wrong member is noticed.
template<typename T>
T* fakePointer(quintptr value)
{
    return reinterpret_cast<T*>(value); // stored and returned, never dereferenced
}

void clearAppProperties()
{
    // Setting an invalid QVariant removes a dynamic property, so later reads see it as never set,
    // not as false or empty.
    for (const char* name : {"scalefactor", "uid", "isHD", "VisualizerRunning", "isInteractiving"})
        QCoreApplication::instance()->setProperty(name, QVariant());
}
} // namespace

// The scenario base: defaults, the hand-over of services and the video-source switch.
class TstScenario : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each data row as well, so no row inherits the "VisualizerRunning"
    // state another one left.
    void init() { clearAppProperties(); }
    void cleanup() { clearAppProperties(); }
    void scaleFactorFollowsTheApplication_data();
    void scaleFactorFollowsTheApplication();
    void servicesAreKeptAsHandedOver();
    void switchVideoEvent_data();
    void switchVideoEvent();
    void switchVideoEventWithoutClassroomDoesNothing();
};

void TstScenario::scaleFactorFollowsTheApplication_data()
{
    QTest::addColumn<QVariant>("property");
    QTest::addColumn<double>("expected");
    QTest::newRow("not set") << QVariant() << 1.0;
    QTest::newRow("2.0") << QVariant(2.0) << 2.0;
    QTest::newRow("0.8 as text") << QVariant("0.8") << 0.8;
}

void TstScenario::scaleFactorFollowsTheApplication()
{
    QFETCH(QVariant, property);
    QFETCH(double, expected);
    // Must come before the scenario is built: nothing but the constructor runs between this line
    // and the check, so the factor is taken there.
    QCoreApplication::instance()->setProperty("scalefactor", property);
    ProbeScenario scenario;
    QCOMPARE(scenario.scaleFactor(), expected);
}

void TstScenario::servicesAreKeptAsHandedOver()
{
    ProbeScenario scenario;
    IKcScenario* screen = &scenario;
    // The cast from QObject works only while KcScenario declares the interface to the meta-object
    // system; otherwise it gives null.
    QCOMPARE(qobject_cast<IKcScenario*>(&scenario), screen);
    QVERIFY(!scenario.parent());
    QCOMPARE(screen->getScenarioID(), QString("ID_SCENARIO_SPEAKERTEACH"));
    QCOMPARE(screen->checkOutScenario(), QJsonObject());
    QVERIFY(!screen->getScenarioMainWindow());

    FakeLoginManager login;
    // The login manager is handed over only inside the network centre. The scenario has no setter
    // call for it here and must fetch it from there.
    FakeNetWorkManager network(nullptr, nullptr, &login);
    RecordingEventHandler handler;
    RecordingClassRoomManager classroom;
    screen->setNetWorkManager(&network);
    screen->setEventHandler(&handler);
    screen->setClassRoomManager(&classroom);
    screen->setActionManager(fakePointer<IKcActionManager>(0x10));
    screen->setDeviceManager(fakePointer<IKcDeviceManger>(0x20));
    screen->setConfigManager(fakePointer<IKcConfigManager>(0x30));
    screen->setNetCommandsTransfor(fakePointer<IKcNetCommandsTransfor>(0x40));
    screen->setEventCenter(fakePointer<IKcEventCenter>(0x50));

    // QCOMPARE wants the same type on both sides, hence the casts to the interface.
    QCOMPARE(screen->getNetWorkManager(), static_cast<IKcNetWorkManager*>(&network));
    QCOMPARE(scenario.loginManager(), static_cast<IKcLoginManager*>(&login));
    // The event handler's getter bears the setter's name.
    QCOMPARE(screen->setEventHandler(), static_cast<IKcEventHandler*>(&handler));
    QCOMPARE(screen->getClassRoomManager(), static_cast<IKcClassRoomManager*>(&classroom));
    QCOMPARE(screen->getActionManager(), fakePointer<IKcActionManager>(0x10));
    QCOMPARE(screen->getDeviceManager(), fakePointer<IKcDeviceManger>(0x20));
    QCOMPARE(screen->getConfigManager(), fakePointer<IKcConfigManager>(0x30));
    QCOMPARE(screen->getNetCommandsTransfor(), fakePointer<IKcNetCommandsTransfor>(0x40));
    QCOMPARE(screen->getEventCenter(), fakePointer<IKcEventCenter>(0x50));

    // Null is stored like any value; a null network centre also drops the login manager.
    screen->setNetWorkManager(nullptr);
    screen->setEventHandler(nullptr);
    QVERIFY(!screen->getNetWorkManager());
    QVERIFY(!scenario.loginManager());
    QVERIFY(!screen->setEventHandler());
}

void TstScenario::switchVideoEvent_data()
{
    // A QVariant because the application may hold its uid as text or as a number; both must match
    // a numeric uid in the event.
    QTest::addColumn<QVariant>("localUid");
    QTest::addColumn<QJsonObject>("property");
    QTest::addColumn<QString>("isHD");
    QTest::addColumn<bool>("interacting");
    QTest::addColumn<bool>("boothRunning");
    // The profiles set on the classroom, in order; an empty list means that none was set.
    QTest::addColumn<QList<int>>("profiles");
    QTest::addColumn<bool>("boothRunningAfter");
    QTest::addColumn<QStringList>("switches");

    const QString booth = "ID_VIDEO_SCENARIO_BOOTH";
    const QString teacher = "ID_VIDEO_SCENARIO_TEACHER";
    // The uid is a QJsonValue so that a row can send it as a number or as text.
    auto event = [](QJsonValue uid, const QString& source) {
        return QJsonObject{{"uid", uid}, {"videoSource", source}};
    };

    // 1002 is not the local 1001, so profile, running flag and source all stay as they were.
    QTest::newRow("another classroom changes nothing")
        << QVariant("1001") << event(1002, booth) << "true" << false << true << QList<int>{} << true
        << QStringList{};
    // Switching to the booth sets profile 60 with HD and 50 without, and marks the booth as
    // running.
    QTest::newRow("booth, HD, no interaction")
        << QVariant("1001") << event(1001, booth) << "true" << false << false << QList<int>{60} << true
        << QStringList{booth};
    QTest::newRow("booth, not HD") << QVariant(1001) << event(1001, booth) << "false" << false << false
                                   << QList<int>{50} << true << QStringList{booth};
    // An interaction holds back only the profile; the flag and the source still change.
    QTest::newRow("booth during an interaction")
        << QVariant("1001") << event(1001, booth) << "true" << true << false << QList<int>{} << true
        << QStringList{booth};
    // Going back from a running booth sets profile 33, even with HD on, and clears the flag.
    QTest::newRow("teacher after the booth") << QVariant("1001") << event(1001, teacher) << "true" << false
                                             << true << QList<int>{33} << false << QStringList{teacher};
    // With the booth not running there is no profile to put back, yet the source is still
    // switched.
    QTest::newRow("teacher, booth not running")
        << QVariant("1001") << event(1001, teacher) << "true" << false << false << QList<int>{} << false
        << QStringList{teacher};
    QTest::newRow("teacher after the booth during an interaction")
        << QVariant("1001") << event(1001, teacher) << "true" << true << true << QList<int>{} << false
        << QStringList{teacher};
    // The event's uid has to be a JSON number: "1001" as text does not match, although the local
    // uid may be text.
    QTest::newRow("uid as text is no uid") << QVariant("1001") << event("1001", booth) << "true" << false
                                           << false << QList<int>{} << false << QStringList{};
}

void TstScenario::switchVideoEvent()
{
    QFETCH(QVariant, localUid);
    QFETCH(QJsonObject, property);
    QFETCH(QString, isHD);
    QFETCH(bool, interacting);
    QFETCH(bool, boothRunning);
    QFETCH(QList<int>, profiles);
    QFETCH(bool, boothRunningAfter);
    QFETCH(QStringList, switches);

    // The slot reads these when the event arrives, so all four are set before the signal is
    // emitted.
    QCoreApplication::instance()->setProperty("uid", localUid);
    QCoreApplication::instance()->setProperty("isHD", isHD);
    QCoreApplication::instance()->setProperty("isInteractiving", interacting);
    QCoreApplication::instance()->setProperty("VisualizerRunning", boothRunning);

    // Locals are destroyed in reverse order, so the source manager outlives the classroom, and the
    // classroom outlives the scenario that points to it.
    RecordingVideoSourceManager sources;
    RecordingClassRoomManager classroom(&sources);
    RecordingEventHandler handler;
    ProbeScenario scenario;
    scenario.setClassRoomManager(&classroom);
    // Wired as the teaching screens wire it on check-in.
    connect(&handler, &RecordingEventHandler::signalOnReceiveSwitchVideo, &scenario,
            &KcScenario::slotOnReceiveSwitchVideo);

    // Sender and receiver live in the same thread, so the slot has finished when emit returns and
    // the checks need no waiting.
    emit handler.signalOnReceiveSwitchVideo(QJsonObject{{"eventid", "ID_SWITCH_VIDEO_SOURCE"},
                                                        {"from", "ID_APP_PLEXROOM"},
                                                        {"platform", "windows"},
                                                        {"property", property}});

    QCOMPARE(classroom.profiles(), profiles);
    QCOMPARE(QCoreApplication::instance()->property("VisualizerRunning").toBool(), boothRunningAfter);
    QCOMPARE(sources.switches(), switches);
}

void TstScenario::switchVideoEventWithoutClassroomDoesNothing()
{
    QCoreApplication::instance()->setProperty("uid", "1001");
    ProbeScenario scenario;
    // The uid matches, so only the missing classroom can stop this event.
    scenario.slotOnReceiveSwitchVideo(
        QJsonObject{{"property", QJsonObject{{"uid", 1001}, {"videoSource", "ID_VIDEO_SCENARIO_BOOTH"}}}});
    // Invalid, not merely false: the slot has to give up before it writes the flag.
    QVERIFY(!QCoreApplication::instance()->property("VisualizerRunning").isValid());

    // A classroom whose source manager is missing: the profile follows, the switch is skipped.
    RecordingClassRoomManager classroom(nullptr);
    scenario.setClassRoomManager(&classroom);
    QCoreApplication::instance()->setProperty("isHD", "true");
    scenario.slotOnReceiveSwitchVideo(
        QJsonObject{{"property", QJsonObject{{"uid", 1001}, {"videoSource", "ID_VIDEO_SCENARIO_BOOTH"}}}});
    // HD is on, so the booth's profile is 60 as in the data rows.
    QCOMPARE(classroom.profiles(), QList<int>{60});
    // The flag is set although no source could be switched.
    QVERIFY(QCoreApplication::instance()->property("VisualizerRunning").toBool());
}

#include "tst_scenario.moc"

int runTstScenario(int argc, char** argv)
{
    TstScenario test;
    return QTest::qExec(&test, argc, argv);
}
