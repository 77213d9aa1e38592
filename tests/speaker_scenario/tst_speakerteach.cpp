#include "kcfixedscreenlayout.h"
#include "speakerteachdoubles.h"

#include <fakehttprequester.h>
#include <kcextendscreenthumbnail.h>
#include <kcextendscreenthumbnailwidget.h>
#include <kceventhandler.h>
#include <kcinteractivewidget.h>
#include <kcrightbar.h>
#include <kcscenariospeakerteach.h>
#include <kcscenariospeakerteachwindow.h>
#include <kcthumbnail.h>
#include <kctoastwidget.h>
#include <kcuser.h>
#include <kcbasedialog.h>
#include <kcclassroomservices.h>
#include <kcnetworkmanager.h>
#include <kccanvasipctexts.h>
#include <kcclassschedule.h>
#include <kccounttimerwgt.h>
#include <kcpaths.h>
#include <kcsiblingprocess.h>
#include <kctestroots.h>
#include <kcvisualizerwidget.h>
#include <kcuseritemwidget.h>
#include <kcuserlistwidget.h>
#include <rtctestcontrol.h>

#include <QDateTime>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {
// The order of the ids matters: the local one is lowest, and the tests number further classrooms
// upwards from kSecondUid, so a uid above kFirstUid is a classroom that came later.
constexpr int kLocalUid = 200101;
constexpr int kFirstUid = 300201;
constexpr int kSecondUid = 300202;
constexpr char kExit[] = "ID_SYSTEM_EXIT";
constexpr char kLeave[] = "ID_SCENARIO_LEAVE_CLASSROOM";
constexpr char kBooth[] = "ID_VIDEO_SCENARIO_BOOTH";
constexpr char kDesktop[] = "ID_VIDEO_SCENARIO_DESKTOP";
constexpr char kCanvas[] = "ID_VIDEO_SCENARIO_CANVAS";
constexpr char kCamera[] = "ID_VIDEO_SCENARIO_CAMERA";
// The positions expected in the tests, such as a right edge at 1920 and a bottom at 1080, are
// worked out from this rectangle.
const QRect kFirstScreen(0, 0, 1920, 1080);

// The uid travels as a number here, while the user records made by Rig::add hold it as text. With
// raised false the same event lowers the hand.
QJsonObject handup(int uid, bool raised)
{
    return {{"eventid", "ID_USER_HANDUP"}, {"property", QJsonObject{{"uid", uid}, {"isHandup", raised}}}};
}

QJsonObject leave(int uid)
{
    return {{"eventid", "ID_USER_LEAVED"}, {"property", QJsonObject{{"uid", uid}}}};
}

// Returns one entry per label of each visible toast, so comparing with a one-element list also
// proves that no second toast is up. An empty list means that nothing was shown.
QStringList shownToasts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<KcToastWidget*>(widget) && widget->isVisible()) {
            for (QLabel* label : widget->findChildren<QLabel*>())
                texts << label->text();
        }
    }
    return texts;
}

// Toasts are top-level widgets and are not deleted with the window, so one left open would show up
// in the next test's shownToasts().
void closeToasts()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<KcToastWidget*>(widget))
            widget->close();
    }
    // Deferred deletions normally wait for an event loop; delivering them here removes the widgets
    // before the next Rig is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The number on the hand-up bar's badge; 0 while the badge is hidden.
int barCount(KcRightBar* bar)
{
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        // The badge is recognised by its text: the first label that parses as an integer. Labels
        // with other text, or none, fail toInt and are passed over.
        bool number = false;
        const int value = label->text().toInt(&number);
        // isHidden() reads the label's own state. isVisible() would also be false whenever the
        // whole bar is hidden, which is the normal case while the panel is shown.
        if (number)
            return label->isHidden() ? 0 : value;
    }
    return 0;
}

// Used twice: initTestCase() hands these paths to the program as properties, and requestsOf()
// recognises the requests by them. Both ends must use the same constant.
constexpr char kCourseActionApi[] = "api/einteract/courseaction";
constexpr char kImGroupRemovalApi[] = "api/tandem/destroyim";

// The back-end stand-in the screen reports to through the real network centre, and how many
// requests it had received when the running test began.
KcClassroomServices* g_services = nullptr;
// The back end's list grows over the whole run, so init() stores its size here. With 7 requests
// from earlier tests, mid(7) starts at the first one of the running test.
int g_requestsBefore = 0;

// The parameters of the requests of api the back end received in this test, oldest first.
QList<QJsonObject> requestsOf(const char* api)
{
    QList<QJsonObject> found;
    const QList<QJsonObject> requests = g_services->receivedRequests().mid(g_requestsBefore);
    for (const QJsonObject& request : requests) {
        // Compared by its end, so that whatever the address puts before the API path does not
        // matter.
        if (request.value("path").toString().endsWith(QLatin1String(api)))
            found << request.value("params").toObject();
    }
    return found;
}

// Going through QVariant makes the number 77 and the text "77" read the same, so the checks do not
// depend on how a parameter was encoded. A missing key gives an empty text.
QString paramText(const QJsonObject& params, const char* key)
{
    return params.value(QLatin1String(key)).toVariant().toString();
}

// The course-action reports received, as "type code course".
QStringList receivedReports()
{
    QStringList reports;
    for (const QJsonObject& params : requestsOf(kCourseActionApi)) {
        // Starting an interaction with classroom 300201 in course 77 reads "9 300201 77", and
        // ending it "10 300201 77".
        reports << paramText(params, "sa_action_type") + " " + paramText(params, "sa_code") + " "
                        + paramText(params, "sa_course_id");
    }
    return reports;
}

// The IM groups asked to be removed, by "im_id".
QStringList receivedGroupRemovals()
{
    QStringList removals;
    for (const QJsonObject& params : requestsOf(kImGroupRemovalApi))
        removals << paramText(params, "im_id");
    return removals;
}

// Requests not asked for would have arrived by now.
void settle()
{
    // qWait keeps the event loop running, so requests still on their way are delivered during the
    // wait. Call it before checking that nothing more came; for something expected, a QTRY macro
    // returns sooner.
    QTest::qWait(300);
}

// The stand-in canvas program beside this test (see kcspeakercanvaspeer.cpp) and its files in
// this classroom's runtime root.
constexpr char kCanvasProgram[] = "VaronCanvas";
// An upper bound only: the waits that use it return as soon as their condition holds, so a
// generous value costs time just in a failing run.
constexpr int kPeerTimeoutMs = 30000;

QString peerFile(const char* name)
{
    return KcPaths::runtimeDir() + "/" + name;
}

// One entry per line the peer wrote. A file that does not exist yet gives an empty list, so
// callers can poll this while the peer is still starting.
QStringList peerLog()
{
    QFile file(peerFile("canvaspeer.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The peer sends text on the canvas channel.
void peerSends(const QString& text)
{
    // Appending keeps earlier commands, so texts sent one after the other stay in order;
    // canvasMessages() depends on that. The line break ends a command.
    QFile file(peerFile("canvaspeer.cmd"));
    // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test runs on.
    QVERIFY(file.open(QIODevice::Append));
    file.write(text.toUtf8() + '\n');
}

void setPeerSilent(bool silent)
{
    // The existence of the file is the whole switch; nothing is written into it. endPeers()
    // removes it, so the setting does not carry over into the next test.
    QFile file(peerFile("canvaspeer.silent"));
    if (silent)
        QVERIFY(file.open(QIODevice::WriteOnly));
    else
        file.remove();
}

// The canvas program already runs, as this classroom's, and listens.
bool startPeer()
{
    // The arguments "-" and "0" come back in the log as "start - 0". A program started by the
    // screen logs an event id and the uid instead, which is how openWhiteboard() tells the two
    // apart.
    const QString program = QCoreApplication::applicationDirPath() + "/" + kCanvasProgram;
    if (!QProcess::startDetached(program, {"-", "0"}))
        return false;
    // Waiting for the log line rather than for the process makes sure that the peer is up before
    // the test goes on. False on timeout.
    return QTest::qWaitFor([] { return peerLog().contains("start - 0"); }, kPeerTimeoutMs);
}

// Another classroom's canvas program: the same program under another runtime root, listening.
// Its process id, or 0.
qint64 startOtherClassroomsPeer(const QString& root)
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationDirPath() + "/" + kCanvasProgram);
    process.setArguments({"-", "0"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The other runtime root is what makes this a different classroom's program: its log goes
    // there, and peerLog() does not see it.
    environment.insert("KC_RUNTIME_DIR", root);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    // The member function is needed here, because the static startDetached() takes no environment
    // and the process would then share this classroom's root.
    if (!process.startDetached(&pid))
        return 0;
    const bool listening = QTest::qWaitFor(
        [&root] {
            // Opened anew at each poll, as the file appears only once the program runs.
            QFile log(root + "/canvaspeer.log");
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("start - 0");
        },
        kPeerTimeoutMs);
    return listening ? pid : 0;
}

void endPeers()
{
    // find() gives one process at a time and 0 when none is left. Each round waits until the
    // killed process is no longer found; without that wait the next round could pick the same
    // dying process again.
    while (const qint64 pid = KcSiblingProcess::find(kCanvasProgram)) {
        ::kill(pid_t(pid), SIGKILL);
        if (!QTest::qWaitFor([pid] { return KcSiblingProcess::find(kCanvasProgram) != pid; }, kPeerTimeoutMs)) {
            qWarning() << "the canvas program stand-in" << pid << "did not end";
            // Gives up instead of looping forever on a process that does not go away; the warning
            // is then the only trace.
            break;
        }
    }
    // Removed after the processes have ended, since a running peer could write its log again.
    for (const char* name : {"canvaspeer.log", "canvaspeer.cmd", "canvaspeer.silent"})
        QFile::remove(peerFile(name));
}

QString compactJson(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, so equal members give equal text in whatever order they
    // were inserted. That lets the tests look up a command in the peer's log by its exact text.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The event messages the screen sent the listener classrooms with that id.
QList<QJsonObject> sentEvents(TeachClassRoom& classroom, const QString& eventId)
{
    QList<QJsonObject> found;
    for (const QJsonObject& message : classroom.sentMessages()) {
        if (message.value("eventid").toString() == eventId)
            found << message;
    }
    return found;
}
} // namespace

// One speaker classroom: the scenario over recording services, two listener classrooms and
// screens the test plugs.
struct Rig
{
    // The services are handed over before initScenario(), and the window is fetched after it. The
    // screen layout is one pointer for the whole process, so only one Rig may exist at a time.
    explicit Rig(QList<QRect> screens = {kFirstScreen})
        : screens(std::move(screens))
        , network(centre.getHttpRequester())
    {
        // Plain "screens" would be the constructor's parameter, which has been moved from and ends
        // with the constructor. The installed layout must be the member.
        KcScreenLayout::setInstance(&this->screens);
        local = std::make_unique<KcUser>(kLocalUid, &classroom);
        // The local user is registered twice, as the classroom's own user and in its user table
        // under kLocalUid, so that lookups by uid find it as well.
        classroom.setLocalUser(local.get());
        classroom.putUser(kLocalUid, local.get());
        // The course id 77 returns in the reports and in the leave action, where the tests expect
        // it.
        classroom.setCourse(QJsonObject{{"sc_id", "77"}, {"type", 1}});
        actions.action(kExit);
        actions.action(kLeave);
        scenario.setActionManager(&actions);
        scenario.setClassRoomManager(&classroom);
        scenario.setNetWorkManager(&network);
        scenario.setEventHandler(&events);
        scenario.initScenario();
        window = scenario.teachWindow();
    }
    ~Rig()
    {
        // The destructor's body runs before any member is destroyed, so the window goes while the
        // classroom, the network and the users it points to still exist.
        delete window;
        closeToasts();
        // Cleared while the screens member is still alive; otherwise the process-wide pointer
        // would dangle until the next Rig.
        KcScreenLayout::setInstance(nullptr);
    }

    // Puts a classroom into the user table without announcing it. A test that needs it on a tile
    // must also emit signalUserJoined or call slotOnUserJoined. The rig owns the returned user.
    KcUser* add(int uid, int role = 1)
    {
        const QJsonObject record{{"uid", QString::number(uid)}, {"defaultSchoolName", "School"},
                                 {"defaultClassRoomName", "Room"}, {"realname", "Teacher"}};
        // The vector holds pointers, so the users stay at their address when it grows and the
        // returned raw pointers remain valid until the rig ends.
        users.push_back(std::make_unique<KcUser>(record, role, true, false, &classroom));
        classroom.putUser(static_cast<unsigned>(uid), users.back().get());
        return users.back().get();
    }
    // Checked in with a course record and shown, as the scenario switch does.
    void enter(const QJsonObject& json = QJsonObject{{"property", QJsonObject{{"sc_id", "77"}, {"e_code", "200101"}}}})
    {
        // Check-in comes first, so the window has its course record by the time it is shown. The
        // counterpart in the tests is checkOutScenario() followed by hideScenario().
        scenario.checkInScenario(json);
        scenario.showScenario();
    }

    KcFixedScreenLayout screens;
    TeachClassRoom classroom;
    TeachEvents events;
    // The real network centre's requester posts to the back-end stand-in; its state and sign-in
    // signals are the test's.
    KcNetWorkManager centre;
    // Must stay declared after centre: members are built in declaration order, and this one is
    // built from centre's requester.
    TeachNetwork network;
    TeachActions actions;
    KcScenarioSpeakerTeach scenario;
    std::unique_ptr<KcUser> local;
    std::vector<std::unique_ptr<KcUser>> users;
    // Obtained from the scenario, but deleted by ~Rig().
    KcScenarioSpeakerTeachWindow* window = nullptr;
};

// Qt Test runs the private slots as tests in declaration order; a slot ending in _data supplies
// the rows for the test of the same name, and init() and cleanup() run around each row.
class TstSpeakerTeach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This classroom's runtime root: its canvas channel and its canvas program.
        m_roots = std::make_unique<KcTestRoots>();
        // The runtime root has to exist before anything asks for the runtime directory, as the
        // peer's files and the canvas channel are found through it.
        QVERIFY(m_roots->isValid());
        qApp->setProperty("scalefactor", 0.5);
        // The local RTC engine starts with a well-formed application id.
        qApp->setProperty("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
        m_services = std::make_unique<KcClassroomServices>();
        QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
        // Borrowed, for the free helper functions; m_services stays the owner.
        g_services = m_services.get();
        qApp->setProperty("HostAddress", m_services->baseUrl());
        qApp->setProperty("API_CourseAction", QLatin1String(kCourseActionApi));
        qApp->setProperty("API_IMGroupDestory", QLatin1String(kImGroupRemovalApi));
    }
    void cleanupTestCase()
    {
        // The borrowed pointer is cleared before its object is destroyed.
        g_services = nullptr;
        m_services.reset();
    }
    void init()
    {
        // These live on qApp and would leak from one test into the next: a booth left marked as
        // running, for example, makes the window refuse the next source choice. Properties not
        // listed here, such as canvasWidth or courseid, are set by the tests that read them.
        qApp->setProperty("isOnNetCanvas", false);
        qApp->setProperty("VisualizerRunning", false);
        qApp->setProperty("isLocalVideoMute", false);
        qApp->setProperty("uid", QString::number(kLocalUid));
        // Taken last before the test, so that requests of earlier tests are not counted as its
        // own.
        g_requestsBefore = g_services->receivedRequests().size();
    }
    void cleanup()
    {
        // Runs after a failed test too, so a peer left over from an aborted check cannot answer
        // the next one.
        endPeers();
        const QString program = QCoreApplication::applicationDirPath() + "/" + kCanvasProgram;
        // failedCanvasStartUndone() renames the program away and leaves the undoing to this place,
        // which is reached even when that test stops halfway.
        if (QFile::exists(program + ".off"))
            QFile::rename(program + ".off", program);
    }

    void courseRecordOfTheVisit_data();
    void courseRecordOfTheVisit();
    void followsTheLessonOnlyWhileCheckedIn_data();
    void followsTheLessonOnlyWhileCheckedIn();
    void lessonEventsThroughTheHandler_data();
    void lessonEventsThroughTheHandler();
    void visitsShareOneWindow();
    void eventCentreGetsTheStateMonitor_data();
    void eventCentreGetsTheStateMonitor();
    void networkChangesActedOnOnce();
    void sourceChoices_data();
    void sourceChoices();
    void secondScreenPluggedMidClass_data();
    void secondScreenPluggedMidClass();
    void closingExitsTheProgram();
    void panelHidesUnlessPinned_data();
    void panelHidesUnlessPinned();
    void scheduleOnTheScreen_data();
    void scheduleOnTheScreen();
    void panelOffersExitUntilTheClassStarts_data();
    void panelOffersExitUntilTheClassStarts();
    void handupsListedPerRaiseCountedByFlag();
    void oneInteractionAtATime();
    void interactionEndsWhenItsClassroomGoes_data();
    void interactionEndsWhenItsClassroomGoes();
    void userListExclusions_data();
    void userListExclusions();
    void hiddenRoleJoinOnlyMutesVideo();
    void classEnd_data();
    void classEnd();
    void openWhiteboard_data();
    void openWhiteboard();
    void canvasMessages_data();
    void canvasMessages();
    void failedCanvasStartUndone();
    void boothOpensAfterItsDelay_data();
    void boothOpensAfterItsDelay();
    void boothRotationSharedAcrossOpenings();
    void boothCloseSwitchesBack_data();
    void boothCloseSwitchesBack();
    void userStatusAnswer_data();
    void userStatusAnswer();

private:
    std::unique_ptr<KcTestRoots> m_roots;
    std::unique_ptr<KcClassroomServices> m_services;
};

void TstSpeakerTeach::courseRecordOfTheVisit_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QJsonObject>("record");
    const QJsonObject course{{"sc_id", "77"}, {"sc_end_time", "1700000000"}, {"sc_start_time", "1699990000"}};
    // Only the property member becomes the record; its neighbour "from" must not appear in it.
    // When property is missing, or is a text instead of an object, the record is empty.
    QTest::newRow("with property") << QJsonObject{{"property", course}, {"from", "home"}} << course;
    QTest::newRow("without property") << QJsonObject{{"from", "home"}} << QJsonObject();
    QTest::newRow("property not an object") << QJsonObject{{"property", "77"}} << QJsonObject();
}

// Follows one record through a visit: taken in at check-in, held by the window, and handed back
// unchanged at check-out.
void TstSpeakerTeach::courseRecordOfTheVisit()
{
    QFETCH(QJsonObject, json);
    QFETCH(QJsonObject, record);
    Rig rig;
    rig.scenario.checkInScenario(json);
    QCOMPARE(rig.window->classData(), record);
    QVERIFY(rig.events.calls().contains("setCourseInfo"));
    // No record: a class without schedule that counts as started.
    QCOMPARE(rig.window->schedule()->hasSchedule(), !record.isEmpty());
    QCOMPARE(rig.scenario.checkOutScenario(), record);
}

void TstSpeakerTeach::followsTheLessonOnlyWhileCheckedIn_data()
{
    // The number selects the case in both lambdas of the test, fire and effects; 4 is handled by
    // their default branches.
    QTest::addColumn<int>("source");
    QTest::newRow("hand-up") << 0;
    QTest::newRow("leave") << 1;
    QTest::newRow("join") << 2;
    QTest::newRow("network") << 3;
    QTest::newRow("login") << 4;
}

// Fires the same source once during the visit and once after it. The effects are running totals,
// so a signal still heard after check-out would make the total 2 instead of 1.
void TstSpeakerTeach::followsTheLessonOnlyWhileCheckedIn()
{
    QFETCH(int, source);
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    int leftCount = 0;
    QObject::connect(first, &KcUser::signalUserStatus, [&](UserStatus status) { leftCount += status == UserStatusLeft; });
    // Flipped at each firing, so both reports are real changes: false during the visit, true after
    // it. A repeated value would be ignored anyway and prove nothing about check-out.
    bool online = true;
    // Each source fired anew, and what the window did about it.
    const auto fire = [&] {
        switch (source) {
        case 0: emit rig.events.signalOnReceiveUserHandUp(handup(kFirstUid, true)); break;
        case 1:
            // Present again, so that a leave heard is a change.
            first->setStatus(UserStatusActive);
            emit rig.events.signalOnReceiveUserLeave(leave(kFirstUid));
            break;
        // A new classroom each time: with one user present the first firing adds 300203, the
        // second 300204. Joining an existing uid again could not raise the tile count.
        case 2: emit rig.classroom.signalUserJoined(rig.add(kSecondUid + rig.users.size())); break;
        case 3: online = !online; emit rig.network.monitor.sglNetWorkState(online); break;
        default:
            rig.window->setClassData(rig.window->classData());
            emit rig.network.login.sglLoginStateChanged(LoginStateSignedInElsewhere);
        }
    };
    const auto effects = [&] {
        switch (source) {
        case 0: return rig.window->handupUsers().size();
        case 1: return leftCount;
        case 2: {
            // Tiles of the classrooms that joined, the own one aside.
            int joined = 0;
            for (int uid : rig.window->panel()->getThumbnailUids())
                joined += uid > kFirstUid ? 1 : 0;
            return joined;
        }
        case 3: return rig.classroom.networkStates().size();
        default: return rig.actions.action(kLeave)->triggers.size();
        }
    };
    rig.enter();
    fire();
    QCOMPARE(effects(), 1);
    rig.scenario.checkOutScenario();
    rig.scenario.hideScenario();
    fire();
    QCOMPARE(effects(), 1);
}

void TstSpeakerTeach::lessonEventsThroughTheHandler_data()
{
    QTest::addColumn<QJsonObject>("event");
    QTest::newRow("hand-up") << handup(kFirstUid, true);
    QTest::newRow("leave") << leave(kFirstUid);
    QTest::newRow("booth of this classroom")
        << QJsonObject{{"eventid", "ID_SWITCH_VIDEO_SOURCE"},
                       {"property", QJsonObject{{"uid", kLocalUid}, {"videoSource", kBooth}}}};
}

// The lesson's events, dispatched by the program's event handler, reach the checked-in screen and
// no longer after check-out.
void TstSpeakerTeach::lessonEventsThroughTheHandler()
{
    QFETCH(QJsonObject, event);
    Rig rig;
    // The program's own handler takes the place of the recording one, so the test covers the path
    // from the event's JSON to the window.
    KcEventHandler handler(&rig.classroom, &rig.actions, static_cast<KcIM*>(nullptr));
    rig.scenario.setEventHandler(&handler);
    KcUser* first = rig.add(kFirstUid);
    const QString id = event.value("eventid").toString();
    const auto effect = [&] {
        if (id == "ID_USER_HANDUP")
            return !rig.window->handupUsers().isEmpty();
        if (id == "ID_USER_LEAVED")
            return first->getStatus() == UserStatusLeft;
        return qApp->property("VisualizerRunning").toBool();
    };
    // The checked-in round comes first. The second round then shows that the connections made by
    // the earlier check-in are gone, not merely that none were made.
    for (bool checkedIn : {true, false}) {
        // Undoes all three possible effects, whichever event the row uses. The window's slot is
        // called directly, because after check-out a lowered hand would not reach it through the
        // handler.
        rig.window->slotOnUserHandup(handup(kFirstUid, false));
        first->setStatus(UserStatusActive);
        qApp->setProperty("VisualizerRunning", false);
        QVERIFY(!effect());
        if (checkedIn)
            rig.enter();
        handler.dispatchEvent(event);
        QCOMPARE(effect(), checkedIn);
        // In the second round this is a check-out without a check-in, which must do no harm.
        rig.scenario.checkOutScenario();
        rig.scenario.hideScenario();
    }
}

// The scenario is initialised and entered a second time; the window and its user list have to be
// the same objects as on the first visit.
void TstSpeakerTeach::visitsShareOneWindow()
{
    Rig rig;
    rig.enter();
    QVERIFY(rig.window->isVisible());
    rig.window->slotShowUserLis(true);
    // A QPointer becomes null when its object is deleted, so the last comparison fails if the list
    // was rebuilt, even at the same address.
    QPointer<KcUserListWidget> list = rig.window->userList();
    QVERIFY(list);
    rig.scenario.checkOutScenario();
    rig.scenario.hideScenario();
    // The panel is checked separately from the window, since hiding the scenario has to take both
    // away.
    QVERIFY(!rig.window->isVisible());
    QVERIFY(!rig.window->panel()->isVisible());

    rig.scenario.initScenario();
    rig.enter();
    QCOMPARE(rig.scenario.teachWindow(), rig.window);
    QVERIFY(rig.window->isVisible());
    QCOMPARE(rig.window->userList(), list.data());
}

void TstSpeakerTeach::eventCentreGetsTheStateMonitor_data()
{
    // Covers the order of the two setters: the window passes on the monitor of the network centre
    // it already has at the moment it gets the event centre.
    QTest::addColumn<bool>("withNetwork");
    QTest::newRow("network centre handed first") << true;
    QTest::newRow("no network centre") << false;
}

void TstSpeakerTeach::eventCentreGetsTheStateMonitor()
{
    QFETCH(bool, withNetwork);
    // The screen layout, network and event centre are declared before the window, so they are
    // destroyed after it.
    KcFixedScreenLayout screens({kFirstScreen});
    KcScreenLayout::setInstance(&screens);
    FakeHttpRequester requester;
    TeachNetwork network(&requester);
    TeachEventCenter center;
    KcScenarioSpeakerTeachWindow window;
    if (withNetwork)
        window.setNetWorkManager(&network);
    else
        QTest::ignoreMessage(QtWarningMsg, "speaker screen: no network-state monitor for the event centre");
    window.setEventCenter(&center);
    QCOMPARE(center.monitors, withNetwork ? QList<IKcNetWorkStateMonitor*>{&network.monitor}
                                          : QList<IKcNetWorkStateMonitor*>());
    KcScreenLayout::setInstance(nullptr);
}

void TstSpeakerTeach::networkChangesActedOnOnce()
{
    Rig rig;
    rig.enter();
    // Only changes count, starting from online: the first true is no change, false is one, the
    // second false is not, true is one, and the last true is not. What remains is false, true.
    const QList<bool> reports{true, false, false, true, true};
    for (bool online : reports)
        emit rig.network.monitor.sglNetWorkState(online);
    QCOMPARE(rig.classroom.networkStates(), (QList<bool>{false, true}));
}

void TstSpeakerTeach::sourceChoices_data()
{
    // The property column names the state set to true beforehand, or is empty for none. A refused
    // choice shows its toast and leaves the panel up; an accepted one shows no toast and swaps the
    // panel for the hand-up bar.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("panelShown");
    QTest::newRow("desktop") << QStringList{kDesktop} << QString() << true << QString() << false;
    QTest::newRow("desktop, then canvas keeps the frame") << QStringList{kDesktop, kCanvas} << QString() << true
                                                         << QString() << false;
    QTest::newRow("desktop, then camera") << QStringList{kDesktop, kCamera} << QString() << false << QString()
                                          << false;
    QTest::newRow("booth while the board is open") << QStringList{kBooth} << QString("isOnNetCanvas") << false
                                                   << QString("ID_ENDTHECURRENTOPERATION") << true;
    QTest::newRow("anything while the booth runs") << QStringList{kDesktop} << QString("VisualizerRunning") << false
                                                   << QString("ID_ENDTHECURRENTOPERATION") << true;
    QTest::newRow("camera with the video muted") << QStringList{kCamera} << QString("isLocalVideoMute") << false
                                                 << QString("ID_TOAST_MUTEVIDEO") << true;
    QTest::newRow("desktop with the video muted") << QStringList{kDesktop} << QString("isLocalVideoMute") << true
                                                  << QString() << false;
}

void TstSpeakerTeach::sourceChoices()
{
    QFETCH(QStringList, sources);
    QFETCH(QString, property);
    QFETCH(bool, framed);
    QFETCH(QString, toast);
    QFETCH(bool, panelShown);
    Rig rig;
    rig.enter();
    // Set after enter(), so the state arises during the visit. init() sets it back for the next
    // row.
    if (!property.isEmpty())
        qApp->setProperty(property.toLatin1().constData(), true);
    for (const QString& source : sources)
        rig.window->slotSwitchVideoSource(source, rig.local.get());
    QCOMPARE(rig.window->isDesktopFramed(), framed);
    QCOMPARE(shownToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    QCOMPARE(rig.window->panel()->isVisible(), panelShown);
    // The panel and the hand-up bar replace each other: exactly one of them is visible.
    QCOMPARE(rig.window->handupBar()->isVisible(), !panelShown);
}

void TstSpeakerTeach::secondScreenPluggedMidClass_data()
{
    QTest::addColumn<bool>("leaving");
    QTest::newRow("in class") << false;
    QTest::newRow("leaving") << true;
}

void TstSpeakerTeach::secondScreenPluggedMidClass()
{
    QFETCH(bool, leaving);
    Rig rig;
    rig.enter();
    // With a single screen there is no wall at all, so the later check shows that it was made when
    // the screen was plugged in.
    QVERIFY(!rig.window->videoWall());
    for (int uid : {kFirstUid, kSecondUid})
        rig.window->slotOnUserJoined(rig.add(uid));
    QCOMPARE(rig.window->panel()->getThumbnailUids().size(), 2);
    // Ends the class before the screen is plugged in; the wall must then come up without
    // classrooms.
    if (leaving)
        rig.window->exitClass();

    rig.screens.plug(QRect(1920, 0, 3840, 2160));
    // The layout is changed first and the window told afterwards, since it reads the screens when
    // it hears of the new count.
    rig.window->screenCountChanged(2);
    KcExtendScreenThumbnail* wall = rig.window->videoWall();
    QVERIFY(wall);
    QCOMPARE(wall->pos(), QPoint(1920, 0));
    // 3840 x 2160 is twice 1920 x 1080 in both directions, hence 2.0.
    QCOMPARE(qApp->property("extendScreenScale").toDouble(), 2.0);
    QList<int> shown;
    for (KcExtendScreenThumbnailWidget* tile : wall->tiles) {
        // A wall tile without a classroom has no user, so the pointer is tested before the uid is
        // read.
        if (tile->getIKcUser())
            shown << tile->getIKcUser()->getUid();
    }
    // Sorted because the test is about which classrooms are on the wall, not about which tile each
    // one got.
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, leaving ? QList<int>() : (QList<int>{kFirstUid, kSecondUid}));

    rig.screens.unplug(1);
    rig.window->screenCountChanged(1);
    QVERIFY(!wall->isVisible());
}

// Closing the window has to trigger the program's exit action, and exactly once.
void TstSpeakerTeach::closingExitsTheProgram()
{
    Rig rig;
    rig.enter();
    rig.window->close();
    QCOMPARE(rig.actions.action(kExit)->triggers.size(), 1);
}

void TstSpeakerTeach::panelHidesUnlessPinned_data()
{
    QTest::addColumn<bool>("pinned");
    QTest::newRow("free") << false;
    QTest::newRow("pinned") << true;
}

void TstSpeakerTeach::panelHidesUnlessPinned()
{
    QFETCH(bool, pinned);
    Rig rig;
    rig.enter();
    KcThumbnail* panel = rig.window->panel();
    KcRightBar* bar = rig.window->handupBar();
    QVERIFY(panel->isVisible() && !bar->isVisible());
    // Pinning has to win against both ways of hiding that follow. Unpinned, the second request
    // meets a panel already hidden and must change nothing.
    emit panel->signalWindowFixed(pinned);
    // The panel's own request (it lost activation) and the timer's both come here.
    emit panel->signalThumbnailHide();
    rig.window->slotHideWindow();
    QCOMPARE(panel->isVisible(), pinned);
    QCOMPARE(bar->isVisible(), !pinned);
    // A pinned panel was not replaced by the bar, so there is nothing to click.
    if (pinned)
        return;

    // Clicked on the right half, the panel comes back at the right edge at the bar's height.
    bar->move(1800, 300);
    emit bar->sigRightBtnClicked();
    QVERIFY(panel->isVisible() && !bar->isVisible());
    // The height is limited so that the panel's bottom stays on the screen: a panel 900 high could
    // start no lower than 180 and would open there instead of at 300; one 500 high opens at 300.
    QCOMPARE(panel->pos(), QPoint(1920 - panel->width(), qMin(300, 1080 - panel->height())));
}

void TstSpeakerTeach::scheduleOnTheScreen_data()
{
    // The number picks the schedule signal in the test's switch. An empty toast means that none
    // may appear, while an empty label means that its text is not checked.
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("labelShown");
    QTest::addColumn<bool>("classOver");
    QTest::newRow("reminder") << 0 << QString("ID_CLASSFINISH_REMIND") << QString() << false << false;
    QTest::newRow("count-down") << 1 << QString() << QString("05 : 00") << false << false;
    QTest::newRow("class started") << 2 << QString() << QString() << true << false;
    QTest::newRow("class over") << 3 << QString() << QString() << false << true;
}

// The schedule decides; the screen shows its reminders as toasts, its count-down on the label
// and ends the class when the schedule says so.
void TstSpeakerTeach::scheduleOnTheScreen()
{
    QFETCH(int, signal);
    QFETCH(QString, toast);
    QFETCH(QString, label);
    QFETCH(bool, labelShown);
    QFETCH(bool, classOver);
    Rig rig;
    rig.enter();
    KcClassSchedule* schedule = rig.window->schedule();
    // The signals are emitted by hand, so the test needs no waiting and depends on no clock.
    switch (signal) {
    case 0: emit schedule->signalReminder("ID_CLASSFINISH_REMIND"); break;
    case 1: emit schedule->signalCountDown("05 : 00"); break;
    case 2: emit schedule->signalClassStarted(); break;
    default: emit schedule->signalClassOver();
    }
    QCOMPARE(shownToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    QPushButton* text = rig.window->countDownLabel()->timeButton();
    QVERIFY(text);
    if (!label.isEmpty())
        QCOMPARE(text->text(), label);
    // Showing the label and setting its text are separate: the count-down only changes the text,
    // and the class start is what makes the label visible.
    QCOMPARE(rig.window->countDownLabel()->isVisible(), labelShown);
    const QList<QJsonObject> leaves = rig.actions.action(kLeave)->triggers;
    QCOMPARE(leaves.size(), classOver ? 1 : 0);
    if (classOver)
        QCOMPARE(leaves.first().value("isSpeakerClassOver").toBool(), true);
}

void TstSpeakerTeach::panelOffersExitUntilTheClassStarts_data()
{
    QTest::addColumn<qint64>("startsInSeconds");
    QTest::addColumn<bool>("runningAtEntry");
    QTest::newRow("waiting for its start") << qint64(3600) << false;
    QTest::newRow("started before the visit") << qint64(-600) << true;
}

// The panel offers leaving (exit) before the start time and ending the class once it runs; the
// schedule says which, at the visit and when the class starts.
void TstSpeakerTeach::panelOffersExitUntilTheClassStarts()
{
    QFETCH(qint64, startsInSeconds);
    QFETCH(bool, runningAtEntry);
    // Read once, so that start and end refer to the same moment. The start lies an hour ahead or
    // ten minutes back, and the end two hours ahead, so the class is not over in either row.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Rig rig;
    rig.enter(QJsonObject{{"property", QJsonObject{{"sc_id", "77"},
                                                   {"e_code", "200101"},
                                                   {"sc_type", "1"},
                                                   {"sc_start_time", QString::number(now + startsInSeconds)},
                                                   {"sc_end_time", QString::number(now + 7200)}}}});
    KcThumbnail* panel = rig.window->panel();
    QCOMPARE(rig.window->schedule()->isStarted(), runningAtEntry);
    // Gives two flags: whether ending the class is offered, then whether the exit is. isHidden()
    // looks at the button's own state, whatever the visibility of the panel around it.
    const auto offered = [panel] {
        return QList<bool>{!panel->classOverButton()->isHidden(), !panel->exitButton()->isHidden()};
    };
    QCOMPARE(offered(), (QList<bool>{runningAtEntry, !runningAtEntry}));
    // A network loss offers the exit; its return the same as before it.
    emit rig.network.monitor.sglNetWorkState(false);
    QCOMPARE(offered(), (QList<bool>{false, true}));
    emit rig.network.monitor.sglNetWorkState(true);
    QCOMPARE(offered(), (QList<bool>{runningAtEntry, !runningAtEntry}));
    // Stands in for the start time being reached. In the row where the class already ran, it must
    // change nothing.
    emit rig.window->schedule()->signalClassStarted();
    QCOMPARE(offered(), (QList<bool>{true, false}));
}

void TstSpeakerTeach::handupsListedPerRaiseCountedByFlag()
{
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    KcUser* second = rig.add(kSecondUid);
    rig.enter();
    // The first classroom raises twice and lowers once, the second raises once, and 404 belongs to
    // no known classroom.
    for (const QJsonObject& event : {handup(kFirstUid, true), handup(kFirstUid, true), handup(kSecondUid, true),
                                     handup(kFirstUid, false), handup(404, true)})
        emit rig.events.signalOnReceiveUserHandUp(event);
    // The list and the badge follow different rules: the first classroom is still listed, behind
    // the later second one, although its flag is down. The list therefore has two entries while
    // the badge counts one raised hand; 404 adds to neither.
    QCOMPARE(rig.window->handupUsers(), (QList<IKcUser*>{second, first}));
    QVERIFY(!first->isHandup());
    QCOMPARE(barCount(rig.window->handupBar()), 1);
}

void TstSpeakerTeach::oneInteractionAtATime()
{
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    KcUser* second = rig.add(kSecondUid);
    rig.enter();
    emit rig.events.signalOnReceiveUserHandUp(handup(kFirstUid, true));
    emit rig.events.signalOnReceiveUserHandUp(handup(kSecondUid, true));

    // Starting with one classroom clears the hands of all: the second one's flag, the list and the
    // badge go too, as checked below.
    rig.window->slotStartInteractive(first);
    // The report travels over HTTP, so it is polled for, while the widget and the flags can be
    // checked directly.
    QTRY_COMPARE(receivedReports(), QStringList{"9 300201 77"});
    QVERIFY(rig.window->interactiveWidget() && rig.window->interactiveWidget()->isVisible());
    QCOMPARE(rig.window->interactiveWidget()->getIKcUser(), first);
    QVERIFY(!first->isHandup() && !second->isHandup());
    QVERIFY(rig.window->handupUsers().isEmpty());
    QCOMPARE(barCount(rig.window->handupBar()), 0);

    // Choosing the classroom already in the interaction is silently ignored; choosing another one
    // is refused with a reminder, and the first stays.
    rig.window->slotStartInteractive(first);
    QVERIFY(shownToasts().isEmpty());
    rig.window->slotStartInteractive(second);
    QCOMPARE(shownToasts(), QStringList{"ID_INTERACTION_REMIND_TEXT"});
    QCOMPARE(rig.window->interactiveWidget()->getIKcUser(), first);
    // Gives a wrong second report time to arrive, so the count of one covers both ignored
    // attempts.
    settle();
    QCOMPARE(receivedReports().size(), 1);

    emit rig.window->interactiveWidget()->onCloseBtnClick(first);
    // The window lets go of the widget at once; only the closing report, type 10, takes time.
    QVERIFY(!rig.window->interactiveWidget());
    QTRY_COMPARE(receivedReports(), (QStringList{"9 300201 77", "10 300201 77"}));
}

void TstSpeakerTeach::interactionEndsWhenItsClassroomGoes_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("ends");
    QTest::newRow("leaves") << false << true << true;
    QTest::newRow("offline, window shown") << true << true << true;
    // Going offline ends the interaction only while its window is shown; hidden, it stays and no
    // closing report is sent.
    QTest::newRow("offline, window hidden") << true << false << false;
}

void TstSpeakerTeach::interactionEndsWhenItsClassroomGoes()
{
    QFETCH(bool, offline);
    QFETCH(bool, windowShown);
    QFETCH(bool, ends);
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    rig.enter();
    rig.window->slotStartInteractive(first);
    // The same classroom is also put on the booth, so the test can tell what happens to the booth
    // apart from the interaction.
    rig.window->slotOnVisualizer(first);
    if (!windowShown)
        rig.window->interactiveWidget()->hide();
    if (offline)
        rig.window->slotOnUserOffline(first);
    else
        emit rig.events.signalOnReceiveUserLeave(leave(kFirstUid));
    // Both ways of going leave the classroom with the same status, although they differ in what
    // they do to the booth.
    QCOMPARE(first->getStatus(), UserStatusLeft);
    QCOMPARE(!rig.window->interactiveWidget(), ends);
    // One report for the start and one more if the interaction ended. The wait reaches the
    // expected number; the check after settle() shows that it does not grow further.
    QTRY_COMPARE(receivedReports().size(), ends ? 2 : 1);
    settle();
    QCOMPARE(receivedReports().size(), ends ? 2 : 1);
    // Only the classroom leaving closes the booth showing it (a slow run may have opened it by now).
    KcVisualizerWidget* booth = rig.window->visualizer();
    // The booth opens after a delay, so still opening counts the same as already visible.
    QCOMPARE(booth->isOpening() || booth->isVisible(), offline);
    QCOMPARE(qApp->property("VisualizerRunning").toBool(), offline);
    // Ends the booth that is left in the offline rows, so no pending opening runs into the end of
    // the rig. In the other row the booth is already closed.
    rig.window->slotEndVirsualizer(nullptr);
}

void TstSpeakerTeach::userListExclusions_data()
{
    QTest::addColumn<bool>("chooseTile");
    QTest::newRow("full list") << false;
    QTest::newRow("choose a tile's classroom") << true;
}

void TstSpeakerTeach::userListExclusions()
{
    QFETCH(bool, chooseTile);
    Rig rig;
    rig.enter();
    // Puts one classroom on a tile and one into the interaction. With the three added below that
    // makes five remote classrooms, one more than the tiles hold.
    KcUser* onTile = rig.add(kFirstUid);
    rig.window->slotOnUserJoined(onTile);
    KcUser* inInteraction = rig.add(kSecondUid);
    rig.window->slotStartInteractive(inInteraction);
    // Choosing needs more classrooms than the four tiles show.
    for (int more = 1; more <= 3; ++more)
        rig.add(kSecondUid + more);
    if (chooseTile)
        rig.window->slotSpeakerSwitchUser(onTile);
    else
        rig.window->slotShowUserLis(true);
    KcUserListWidget* list = rig.window->userList();
    QVERIFY(list && list->isVisible());
    QList<int> listed;
    // Reads the rows the list really shows, not the window's data, so a missing row is noticed as
    // well.
    for (int row = 0; row < list->mainList()->count(); ++row)
        listed << KcUserListWidget::rowAt(list->mainList(), row)->user()->getUid();
    // 300203 is neither on a tile nor in the interaction and must be listed both ways. Without
    // this check an empty list would satisfy some of the exclusions.
    QVERIFY(listed.contains(kSecondUid + 1));
    // The full list leaves out the course's own classroom; choosing for a tile also those on
    // tiles and the one in the interaction.
    QCOMPARE(listed.contains(kLocalUid), chooseTile);
    QCOMPARE(listed.contains(kFirstUid), !chooseTile);
    QCOMPARE(listed.contains(kSecondUid), !chooseTile);
}

void TstSpeakerTeach::hiddenRoleJoinOnlyMutesVideo()
{
    Rig rig;
    rig.enter();
    // Cleared after entering, so that only calls caused by the join are counted.
    kcrtc::RtcTestControl::clearCalls();
    // The second argument is the role. Role 2 gets no tile, unlike the default role 1; the join
    // shows only as one mute_peer call carrying its uid.
    emit rig.classroom.signalUserJoined(rig.add(kFirstUid, 2));
    QVERIFY(rig.window->panel()->getThumbnailUids().isEmpty());
    const QStringList calls = kcrtc::RtcTestControl::calls().filter("mute_peer");
    QCOMPARE(calls.size(), 1);
    QVERIFY(calls.first().contains(QString::number(kFirstUid)));
}

void TstSpeakerTeach::classEnd_data()
{
    QTest::addColumn<QString>("occasion");
    QTest::addColumn<bool>("canvasRunning");
    QTest::addColumn<bool>("classOverSent");
    QTest::addColumn<bool>("kickoff");
    QTest::addColumn<bool>("speakerClassOver");
    QTest::addColumn<QString>("closeText");
    QTest::addColumn<bool>("groupRemoved");
    // The kick-off has its own closing text for the canvas program; the other endings share this
    // one. Only ending the class through the dialog removes the IM group, not reaching the end
    // time.
    const QString close = KcCanvasIpc::CloseNetCanvasTeacher;
    QTest::newRow("class-over dialog") << "class over" << true << true << false << true << close << true;
    QTest::newRow("class-over dialog, no canvas program") << "class over" << false << true << false << true
                                                          << QString() << true;
    QTest::newRow("end of the schedule") << "end time" << true << true << false << true << close << false;
    QTest::newRow("exit dialog") << "exit" << true << false << false << false << close << false;
    QTest::newRow("kick-off") << "kick-off" << true << false << true << false
                              << QString(KcCanvasIpc::CloseNetCanvasTeacherKickOff) << false;
}

void TstSpeakerTeach::classEnd()
{
    QFETCH(QString, occasion);
    QFETCH(bool, canvasRunning);
    QFETCH(bool, classOverSent);
    QFETCH(bool, kickoff);
    QFETCH(bool, speakerClassOver);
    QFETCH(QString, closeText);
    QFETCH(bool, groupRemoved);
    Rig rig;
    qApp->setProperty("courseid", "C-77");
    // Leaving the course forgets it, as the real action does.
    rig.actions.action(kLeave)->onTrigger = [] { qApp->setProperty("courseid", "null"); };
    // Started before the visit, as a program that is already running; its log then begins with
    // "start - 0".
    if (canvasRunning)
        QVERIFY(startPeer());
    rig.enter();
    // Set directly instead of opening the whiteboard, so the peer's log holds nothing but its
    // start and the closing text.
    qApp->setProperty("isOnNetCanvas", true);
    if (occasion == "class over" || occasion == "exit") {
        const bool over = occasion == "class over";
        over ? rig.window->slotClassoverClicked(true) : rig.window->slotUserExit(true);
        QPointer<KcBaseDialog> dialog = over ? rig.window->classOverDialog() : rig.window->exitDialog();
        QVERIFY(dialog && dialog->isVisible());
        // The dialog alone must change nothing; leaving starts with its OK button.
        QVERIFY(rig.actions.action(kLeave)->triggers.isEmpty());
        dialog->slotOKBtnClicked();
        QVERIFY(!rig.window->classOverDialog() && !rig.window->exitDialog());
    } else if (occasion == "end time") {
        emit rig.window->schedule()->signalClassOver();
    } else {
        emit rig.network.login.sglLoginStateChanged(LoginStateSignedInElsewhere);
    }

    const QList<QJsonObject> leaves = rig.actions.action(kLeave)->triggers;
    QCOMPARE(leaves.size(), 1);
    // The whole object is compared, so an additional or missing member in what the leave action
    // receives fails too.
    QCOMPARE(leaves.first(), (QJsonObject{{"kickoff", kickoff}, {"isSpeakerClassOver", speakerClassOver}, {"sc_id", "77"}}));
    QCOMPARE(sentEvents(rig.classroom, "ID_CLASS_OVER").size(), classOverSent ? 1 : 0);
    QVERIFY(!qApp->property("isOnNetCanvas").toBool());
    // The group id is the course id, which the leave action above overwrites with "null".
    // Receiving "C-77" shows that the id was read before leaving was triggered.
    if (groupRemoved)
        QTRY_COMPARE(receivedGroupRemovals(), QStringList{"C-77"});
    settle();
    // Checked again after settling: no second removal where one is due, and none at all in the
    // other rows.
    QCOMPARE(receivedGroupRemovals(), groupRemoved ? QStringList{"C-77"} : QStringList());
    if (canvasRunning) {
        QTRY_VERIFY_WITH_TIMEOUT(peerLog().contains(closeText), kPeerTimeoutMs);
        // After the closing text has arrived the complete log is compared, so a repeated closing
        // or any other command would show.
        QCOMPARE(peerLog(), (QStringList{"start - 0", closeText}));
    }
}

void TstSpeakerTeach::openWhiteboard_data()
{
    QTest::addColumn<QString>("running"); // "ours", "another classroom's" or ""
    QTest::newRow("canvas program started by the screen") << "";
    QTest::newRow("canvas program already running") << "ours";
    // Two classrooms on one machine: the other's program is not this classroom's.
    QTest::newRow("another classroom's canvas program running") << "another classroom's";
}

// The teacher opens the whiteboard; the canvas program answers as it does.
void TstSpeakerTeach::openWhiteboard()
{
    QFETCH(QString, running);
    // Declared first: the window, ended with the rig, must not outlive the centre it calls.
    TeachEventCenter center;
    Rig rig;
    rig.window->setEventCenter(&center);
    rig.enter();
    // An impossible size, so the 1600 x 900 checked below must come from the canvas program's
    // answer.
    qApp->setProperty("canvasWidth", -1);
    if (running == "ours")
        QVERIFY(startPeer());
    // Declared before the guard below and therefore destroyed after it: the other program is
    // killed first, then its directory is removed.
    QTemporaryDir otherRoots;
    qint64 other = 0;
    // Without its runtime root it would end by itself, later.
    const auto endOther = qScopeGuard([&other] {
        if (other)
            ::kill(pid_t(other), SIGKILL);
    });
    if (running == "another classroom's") {
        other = startOtherClassroomsPeer(otherRoots.path() + "/run");
        QVERIFY(other);
        // The lookup must not report the other classroom's process, or the screen would take it
        // for its own and start none.
        QVERIFY(!KcSiblingProcess::find(kCanvasProgram));
    }
    emit rig.window->panel()->signalOpenNetCanvas();
    QVERIFY(qApp->property("isOnNetCanvas").toBool());
    // The event centre hears of the opening at once, before the canvas program has answered.
    QCOMPARE(center.netCanvasOpen, QList<bool>{true});

    const QString open = compactJson({{"eventid", KcCanvasIpc::OpenNetCanvasByTeacher}, {"uid", kLocalUid}});
    // A program just started holds nothing: it gets the whole room.
    const bool startedHere = running != "ours";
    // The two kinds of request are added up, so exactly one of them must have been made; the next
    // check tells which. A program that already ran gets the smaller request.
    QTRY_COMPARE_WITH_TIMEOUT(center.historyRequests + center.wholeHistoryRequests, 1, kPeerTimeoutMs);
    QCOMPARE(center.wholeHistoryRequests, startedHere ? 1 : 0);
    const QStringList log = peerLog();
    // The start line tells who started the program: with "ours" it is the test's own line,
    // otherwise the screen's, with its event id and the local uid. A single entry also proves that
    // no second one was started.
    QCOMPARE(log.filter(QRegularExpression("^start ")),
             QStringList{running == "ours" ? "start - 0" : "start ID_SPEAKER_OPEN_NETCANVAS 200101"});
    // The open command has to arrive exactly once, also when the program had to be started first.
    QCOMPARE(log.count(open), 1);
    QCOMPARE(qApp->property("canvasWidth").toInt(), 1600);
    QCOMPARE(qApp->property("canvasHeight").toInt(), 900);
    const QList<QJsonObject> started = sentEvents(rig.classroom, KcCanvasIpc::StartListenerWhiteboard);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(), (QJsonObject{{"eventid", KcCanvasIpc::StartListenerWhiteboard},
                                           {"from", "ID_APP_PLEXROOM"},
                                           {"platform", "windows"},
                                           {"property", QJsonObject{{"initOpen", true}, {"slideID", ""},
                                                                    {"proportion", "16:9"}}}}));
}

void TstSpeakerTeach::canvasMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("forwarded");
    // One value serves for both width and height. The test presets -1, so -1 means untouched.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("onNetCanvas");
    // Builds what the canvas program sends: the members and the event id in one flat object. The
    // event lambda builds the message expected from it, with the members moved into property.
    const auto json = [](const char* id, QJsonObject members = {}) {
        members.insert("eventid", id);
        return compactJson(members);
    };
    const auto event = [](const char* id, const QJsonObject& property) {
        return QJsonObject{{"eventid", id}, {"from", "ID_APP_PLEXROOM"}, {"platform", "windows"}, {"property", property}};
    };
    // A missing slideID is filled in as an empty text, while initOpen and proportion are passed on
    // as received.
    QTest::newRow("whiteboard start without slide")
        << json(KcCanvasIpc::StartListenerWhiteboard, {{"initOpen", false}, {"proportion", "4:3"}})
        << event(KcCanvasIpc::StartListenerWhiteboard, {{"initOpen", false}, {"slideID", ""}, {"proportion", "4:3"}})
        << -1 << false;
    QTest::newRow("whiteboard stop") << json(KcCanvasIpc::StopListenerWhiteboard)
                                     << event(KcCanvasIpc::StopListenerWhiteboard, {}) << -1 << false;
    // Sizes sent as texts are not read as numbers: both properties become 0, not 1600 and 900.
    QTest::newRow("sizes as texts") << json(KcCanvasIpc::CanvasWidthAndHeight, {{"canvasWidth", "1600"}, {"canvasHeight", "900"}})
                                    << QJsonObject() << 0 << false;
    // The reply counts only as this exact plain text. Wrapped in JSON, or with a blank after it,
    // it does not mark the whiteboard as open.
    QTest::newRow("start reply") << QString(KcCanvasIpc::SpeakerOpenNetCanvasSuccess) << QJsonObject() << -1 << true;
    QTest::newRow("start reply in JSON") << json(KcCanvasIpc::SpeakerOpenNetCanvasSuccess) << QJsonObject() << -1
                                         << false;
    QTest::newRow("start reply with a trailing blank") << QString(KcCanvasIpc::SpeakerOpenNetCanvasSuccess) + " "
                                                       << QJsonObject() << -1 << false;
}

// What the canvas program sends, followed by a whiteboard clear that shows the screen got it all.
void TstSpeakerTeach::canvasMessages()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, forwarded);
    QFETCH(int, width);
    QFETCH(bool, onNetCanvas);
    Rig rig;
    rig.enter();
    qApp->setProperty("canvasWidth", -1);
    qApp->setProperty("canvasHeight", -1);
    // Set before the peer starts, so the setting is there from its first moment and only the texts
    // queued below are under test.
    setPeerSilent(true);
    QVERIFY(startPeer());
    peerSends(text);
    // Serves as an end mark: the channel keeps the order, so once the clear has been passed on,
    // the text before it has been dealt with, even if it had no visible effect.
    peerSends(compactJson({{"eventid", KcCanvasIpc::ClearWhiteboard}}));
    QTRY_VERIFY_WITH_TIMEOUT(!sentEvents(rig.classroom, KcCanvasIpc::ClearWhiteboard).isEmpty(), kPeerTimeoutMs);
    QList<QJsonObject> sent = rig.classroom.sentMessages();
    // Taking the clear off the end leaves exactly what the tested text caused, which may be
    // nothing.
    QCOMPARE(sent.takeLast(), (QJsonObject{{"eventid", KcCanvasIpc::ClearWhiteboard}, {"from", "ID_APP_PLEXROOM"},
                                           {"platform", "windows"}, {"property", QJsonObject()}}));
    QCOMPARE(sent, forwarded.isEmpty() ? QList<QJsonObject>() : QList<QJsonObject>{forwarded});
    QCOMPARE(qApp->property("canvasWidth").toInt(), width);
    QCOMPARE(qApp->property("canvasHeight").toInt(), width);
    QCOMPARE(qApp->property("isOnNetCanvas").toBool(), onNetCanvas);
}

void TstSpeakerTeach::failedCanvasStartUndone()
{
    // Declared first: the window, ended with the rig, must not outlive the centre it calls.
    TeachEventCenter center;
    Rig rig;
    rig.window->setEventCenter(&center);
    rig.enter();
    const QString program = QCoreApplication::applicationDirPath() + "/" + kCanvasProgram;
    // Makes the start fail for lack of a program. cleanup() renames it back.
    QVERIFY(QFile::rename(program, program + ".off"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("canvas program .* missing or not executable"));
    QTest::ignoreMessage(QtWarningMsg, "speaker screen: the whiteboard is not opened");
    emit rig.window->panel()->signalOpenNetCanvas();
    QVERIFY(!qApp->property("isOnNetCanvas").toBool());
    // The opening is announced first and withdrawn when the start fails, so the event centre does
    // not go on believing that the board is open.
    QCOMPARE(center.netCanvasOpen, (QList<bool>{true, false}));
    // The booth is not refused for a whiteboard that never opened.
    rig.window->slotSwitchVideoSource(kBooth, rig.local.get());
    QVERIFY(shownToasts().isEmpty());
    QVERIFY(qApp->property("VisualizerRunning").toBool());
    // The booth accepted above is still waiting for its delay; it is ended here, before the rig
    // goes.
    rig.window->slotEndVirsualizer(nullptr);
}

void TstSpeakerTeach::boothOpensAfterItsDelay_data()
{
    QTest::addColumn<bool>("closedEarly");
    QTest::newRow("kept open") << false;
    QTest::newRow("closed within the delay") << true;
}

void TstSpeakerTeach::boothOpensAfterItsDelay()
{
    QFETCH(bool, closedEarly);
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    rig.enter();
    rig.window->slotOnVisualizer(first);
    KcVisualizerWidget* booth = rig.window->visualizer();
    // The booth counts as running from the request on, while its window appears only after the
    // delay.
    QVERIFY(booth && !booth->isVisible());
    QVERIFY(qApp->property("VisualizerRunning").toBool());
    if (closedEarly) {
        // Ends the booth before control returns to the event loop, so the delay cannot have run
        // out yet.
        rig.window->slotEndVirsualizer(first);
        // The opening is cancelled: the closed window does not come back with its canvas.
        QVERIFY(!booth->isOpening());
        QVERIFY(!booth->isVisible());
        QVERIFY(!qApp->property("VisualizerRunning").toBool());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(booth->isVisible(), kPeerTimeoutMs);
    QCOMPARE(booth->getUser(), static_cast<IKcUser*>(first));
    // Not running yet: the canvas program is started for the booth, answers, and is told to open it.
    const QString open = compactJson({{"eventid", KcCanvasIpc::OpenVisualizerCanvas}, {"uid", kLocalUid}});
    QTRY_VERIFY_WITH_TIMEOUT(peerLog().contains(open), kPeerTimeoutMs);
    QCOMPARE(peerLog().first(), QString("start ID_SPEAKER_OPEN_VISUALIZERCANVAS 200101"));
    rig.window->slotEndVirsualizer(first);
    QVERIFY(!booth->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(peerLog().contains(KcCanvasIpc::CloseVisualizerWidget), kPeerTimeoutMs);
}

void TstSpeakerTeach::boothRotationSharedAcrossOpenings()
{
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    rig.enter();
    const QString rotate = KcCanvasIpc::RotateVisualizerCanvasFromExe;
    // The step is static and thus shared by the whole test program. This test makes four turns
    // that count, which brings it back to 0.
    QCOMPARE(KcVisualizerWidget::rotationStep(), 0);
    rig.window->slotOnVisualizer(first);
    KcVisualizerWidget* booth = rig.window->visualizer();
    QList<int> steps;
    for (int turn = 0; turn < 3; ++turn) {
        // Feeds the canvas program's message straight into the booth, so no peer is needed for it.
        booth->sltRecvMsg(rotate);
        steps << KcVisualizerWidget::rotationStep();
    }
    // Neither a JSON text with the id nor a rotation without a classroom shown turns anything.
    booth->sltRecvMsg(compactJson({{"eventid", rotate}}));
    rig.window->slotEndVirsualizer(first);
    booth->sltRecvMsg(rotate);
    steps << KcVisualizerWidget::rotationStep();
    rig.window->slotOnVisualizer(first);
    booth->sltRecvMsg(rotate);
    steps << KcVisualizerWidget::rotationStep();
    // Three turns give 1, 2, 3. The turn after closing is ignored and leaves 3, and so did the
    // JSON text. After reopening, the next turn goes on from 3 and wraps to 0 instead of starting
    // again at 1.
    QCOMPARE(steps, (QList<int>{1, 2, 3, 3, 0}));
    rig.window->slotEndVirsualizer(first);
}

void TstSpeakerTeach::boothCloseSwitchesBack_data()
{
    QTest::addColumn<bool>("byCanvas");
    QTest::newRow("closed on the canvas") << true;
    QTest::newRow("class ends") << false;
}

// Closing a remote classroom's booth switches it and this classroom back; the end of the class
// closes the booth with no classroom, switching only this one back.
void TstSpeakerTeach::boothCloseSwitchesBack()
{
    QFETCH(bool, byCanvas);
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    rig.enter();
    rig.window->slotOnVisualizer(first);
    KcVisualizerWidget* booth = rig.window->visualizer();
    // Created after the booth was requested, so only switches caused by the closing are counted.
    QSignalSpy localSwitches(rig.local.get(), SIGNAL(signalSwitchVideo(QString)));
    QSignalSpy remoteSwitches(first, SIGNAL(signalSwitchVideo(QString)));
    if (byCanvas)
        booth->sltRecvMsg(KcCanvasIpc::CloseVisualizerCanvasFromExe);
    else
        rig.window->exitClass();
    QVERIFY(!booth->isOpening() && !booth->isVisible());
    QVERIFY(!qApp->property("VisualizerRunning").toBool());
    QCOMPARE(localSwitches.size(), 1);
    QCOMPARE(remoteSwitches.size(), byCanvas ? 1 : 0);
    // Whichever way it is closed, the booth must let go of the classroom it showed.
    QCOMPARE(booth->getUser(), static_cast<IKcUser*>(nullptr));
}

void TstSpeakerTeach::userStatusAnswer_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("status");
    // The states are passed as int, which spares registering the enum as a metatype for the data
    // table.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("onTile");
    const QString mark = "api/im/getuserstatus";
    QTest::newRow("sign-out of an active classroom") << mark << "Logout" << int(UserStatusActive)
                                                     << int(UserStatusLeft) << false;
    // A sign-in does not set the status itself: the classroom stays offline in the table but gets
    // its tile.
    QTest::newRow("sign-in of an offline classroom") << mark << "Login" << int(UserStatusOffline)
                                                     << int(UserStatusOffline) << true;
    QTest::newRow("sign-out of an offline classroom") << mark << "Logout" << int(UserStatusOffline)
                                                      << int(UserStatusOffline) << false;
    // The slot receives the answers of other requests too. With a different mark the same data
    // must change nothing.
    QTest::newRow("another request's answer") << "api/course/action" << "Logout" << int(UserStatusActive)
                                              << int(UserStatusActive) << false;
}

// The back end's sign-in states of the classrooms: a change counts only against the state known.
void TstSpeakerTeach::userStatusAnswer()
{
    QFETCH(QString, mark);
    QFETCH(QString, status);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, onTile);
    Rig rig;
    KcUser* first = rig.add(kFirstUid);
    rig.enter();
    first->setStatus(UserStatus(before));
    // The second entry is a classroom nobody knows; it has to be passed over without disturbing
    // the handling of the first.
    const QJsonObject answer{{"success", true},
                             {"data", QJsonArray{QJsonObject{{"uid", QString::number(kFirstUid)}, {"status", status}},
                                                 QJsonObject{{"uid", "404"}, {"status", "Logout"}}}}};
    // The slot is called directly, so no request is made and the address is only a matching
    // argument.
    rig.window->slotRequestReturn(mark, answer, "http://127.0.0.1/" + mark);
    QCOMPARE(int(first->getStatus()), after);
    QCOMPARE(rig.window->panel()->getThumbnailUids().contains(kFirstUid), onTile);
}

QTEST_MAIN(TstSpeakerTeach)
#include "tst_speakerteach.moc"
