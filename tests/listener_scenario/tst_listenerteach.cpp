// The listener teaching screen: the scenario's check-in and check-out wiring, the window's course
// record, tool bar, pop-ups and closing, and its reactions to the lesson's events; the hand-up and
// the interaction's encoder also through a lesson over the real services.
#include "listenerdoubles.h"

#include "fakehttprequester.h"
#include "ikcengine.h"
#include "kcadjustwidget.h"
#include "kcbasedialog.h"
#include "kcbasevideowidget.h"
#include "kccanvasipctexts.h"
#include "kcclassroommanager.h"
#include "kcclassroomservices.h"
#include "kccourseinfowidget.h"
#include "kcenginefactory.h"
#include "kceventhandler.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kclistenercanvaslink.h"
#include "kclistenertoolbarwidget.h"
#include "kclistenerwidget.h"
#include "kcmosquitto.h"
#include "kcscenariolistener.h"
#include "kcscenariolistenerteach.h"
#include "kcscenariolistenerteachwindow.h"
#include "kcsignalwidget.h"
#include "kctestroots.h"
#include "kctooltiphelp.h"
#include "kcvideoprofilegate.h"
#include "kcwirehub.h"
#include "rtctestcontrol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// The classroom double files its users under these three uids, and events name their target by
// them, so they have to stay distinct.
constexpr int kOwnUid = 200102;
constexpr int kSpeakerUid = 200101;
constexpr int kOtherUid = 200103;
// An upper bound for waits on another process, not a delay: the waits end as soon as their
// condition holds.
constexpr int kPeerWaitMs = 20000;
// The image name handed to the window's process checks. The scripted program is recognised by its
// own file name, which is why a copy called CanvasPeerTwin does not count as a canvas program.
constexpr char kCanvasImage[] = "VaronCanvas.exe";
// The same number as kAppId in the IM reader, so both IM clients sign in under one app id.
constexpr qint64 kImAppId = 1400000001;
constexpr int kLessonWaitMs = 20000;
// Has no leading slash because courseActions() compares it with the end of a received request's
// path.
constexpr char kCourseActionApi[] = "api/einteract/courseaction";
// A course of the back-end stand-in's demo data.
constexpr char kServicesCourseId[] = "5001";
// Broker accounts, uid to password. Both are needed: the reader process signs in as the speaker
// and m_im as this classroom.
const QHash<QString, QString> kImUsers{{QString::number(kOwnUid), QStringLiteral("sig-listener")},
                                       {QString::number(kSpeakerUid), QStringLiteral("sig-speaker")}};

// The envelope for events that a case hands straight to a slot. The slot is already chosen by the
// call, so the event id is a neutral one; choosing by id is tested in
// lessonEventsThroughTheHandler().
QJsonObject message(const QJsonObject& property)
{
    return QJsonObject{{"eventid", "ID_TEST"}, {"from", "ID_APP_PLEXROOM"}, {"platform", "windows"},
                       {"property", property}};
}

// Dynamic properties of the application object are the state that the window and the cases share.
// Passing an invalid QVariant removes the property, which init() uses to clear flags.
void setApp(const char* name, const QVariant& value)
{
    QCoreApplication::instance()->setProperty(name, value);
}

// Reads the first label of the first notice found below the window, or an empty string when there
// is none. Visibility is not checked, so an older text can still be read; roleSwitch() therefore
// compares with the text it saw before.
QString noticeText(QWidget* window)
{
    const auto tips = window->findChildren<KcToolTipHelp*>();
    if (tips.isEmpty())
        return {};
    const auto labels = tips.first()->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Addresses the window itself rather than the child under the point, so the position in window
// coordinates is what tells a press on the tool bar from one elsewhere.
void press(QWidget* window, QPoint at)
{
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
}
} // namespace

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever the order they were
// written in: {"isShow", "eventid"} and {"eventid", "isShow"} both print eventid first. The canvas
// cases rely on this when they compare whole messages as strings.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The test's end of the canvas channel, talking to the scripted canvas program (which runs in
// another process, like the real one): what it heard from the window, which arguments each copy
// was started with, and what it is to say to the window.
class CanvasPeer : public QObject
{
public:
    // Connects before any program is started, so a ready text cannot arrive unheard. Text that is
    // not a JSON object yields an empty id and is passed over, as are ids other than the two
    // below.
    CanvasPeer()
        : m_ipc(KcIpcChannels::Canvas, false)
    {
        connect(&m_ipc, &KcIPC::sigRecvInfo, this, [this](const QString& text) {
            const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString id = object.value(QLatin1String("eventid")).toString();
            if (id == QLatin1String("peer:heard"))
                heard << object.value(QLatin1String("text")).toString();
            else if (id == QLatin1String("peer:ready"))
                starts << object.value(QLatin1String("args")).toVariant().toStringList();
        });
    }
    // Waits for the end after the kill, so the program is off the channel before the next case
    // begins. When start() was never called there is no process and both calls return at once.
    ~CanvasPeer() override
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Runs a copy of the program here, as the canvas program (or under another name), and waits
    // until it is on the channel.
    bool start(const QString& program)
    {
        // The list may already hold earlier starts, so success is measured as growth: with one
        // entry before, the wait ends at two.
        const int before = starts.size();
        m_process.start(program, QStringList());
        if (!m_process.waitForStarted())
            return false;
        // waitForStarted() only tells that the process runs; it joins the channel later. The ready
        // text is the proof that it can hear, and without it a case could send its first message
        // to nobody.
        QElapsedTimer clock;
        clock.start();
        // qWait() keeps the event loop running between polls, so the ready text can be delivered;
        // a plain sleep would leave the list unchanged until the time was up.
        while (starts.size() == before && clock.elapsed() < kPeerWaitMs)
            QTest::qWait(20);
        return starts.size() > before;
    }
    // Wraps the text so that the program repeats only the inner part. The window then receives it
    // from another process. Any copy on this channel obeys, including one that the window started
    // itself.
    void say(const QString& text) { m_ipc.sentInfo(compact({{"eventid", "peer:say"}, {"text", text}})); }
    QJsonObject heardObject(int index) const { return QJsonDocument::fromJson(heard.value(index).toUtf8()).object(); }

    QStringList heard;
    QList<QStringList> starts;

private:
    KcIPC m_ipc;
    QProcess m_process;
};

// The whiteboard-open event of the speaker classroom, as the event handler passes it on.
QJsonObject whiteboardOpen(const QJsonObject& property)
{
    // With an empty property it also serves as the argument of the closing slot.
    return QJsonObject{{"eventid", "ID_START_LISTENER_WHITEBOARD"}, {"from", "ID_APP_PLEXROOM"},
                       {"platform", "windows"}, {"property", property}};
}

// The text the window is expected to put on the channel for an open event. "property" holds the
// whole event with its envelope, while the ratio is lifted to the top: an event with proportion
// 4:3 gives NetCanvasProp "4:3" and still carries 4:3 inside property.property.
QJsonObject openText(const QString& proportion, const QJsonObject& property)
{
    return QJsonObject{{"eventid", "ID_OPEN_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER"},
                       {"NetCanvasProp", proportion}, {"uid", kOwnUid}, {"property", property}};
}

// One listener classroom with the speaker classroom and a second listener classroom.
struct Lesson
{
    // Everything is in place before a window exists: the course names the speaker by e_code, the
    // three users are filed by uid, and HTTP requests end in the fake requester.
    Lesson()
    {
        // e_code is the speaker's uid as text. The sc_id of 77 comes back as sa_course_id in the
        // hand-up report that handUp() checks.
        classroom.setCourse(QJsonObject{{"e_code", QString::number(kSpeakerUid)}, {"sc_id", "77"}});
        classroom.setLocalUser(&own);
        for (ListenerUser* user : {&own, &speaker, &other})
            classroom.putUser(static_cast<unsigned>(user->getUid()), user);
        // The window builds its labels and notices from these fields: "North School - Room 3" for
        // the school label, "Ms Li" for the name and the school name in the leave notice.
        speaker.info = QJsonObject{{"defaultSchoolName", "North School"}, {"defaultClassRoomName", "Room 3"},
                                   {"realname", "Ms Li"}, {"mobile", "13900000001"}};
        network.requester = &requester;
        actions.action(QStringLiteral("ID_SYSTEM_EXIT"));
        actions.action(QStringLiteral("ID_SCENARIO_LEAVE_CLASSROOM"));
    }

    // Has to run before initScenario(), which passes these services on to the window it builds. A
    // case that wants one missing replaces it after this call and before initScenario().
    void hand(KcScenarioListenerTeach& scenario)
    {
        scenario.setActionManager(&actions);
        scenario.setClassRoomManager(&classroom);
        scenario.setNetWorkManager(&network);
        scenario.setEventHandler(&events);
        scenario.setEventCenter(&center);
    }

    ListenerUser own{kOwnUid, 1};
    ListenerUser speaker{kSpeakerUid, 0};
    ListenerUser other{kOtherUid, 1};
    ListenerClassRoom classroom;
    ListenerEvents events;
    TeachNetwork network;
    ListenerEventCenter center;
    FakeHttpRequester requester;
    TeachActions actions;
};

// The lesson over the real services: the process's classroom manager over the local RTC layer,
// joined as this listener classroom with the speaker and another listener as scripted remote
// users; the event handler's IM client on a mosquitto run with the shipped configuration; the
// network centre against classroom-services; and the speaker's IM client in a process of its
// own, whose lines (one per course-group message) are kept. Made once, on first use.
class RealLesson
{
public:
    // The classroom manager is not owned here and can outlive this object, so it has to leave the
    // room and drop its pointer to the handler before m_handler is destroyed. The pointer is still
    // null when start() failed before the manager was made.
    ~RealLesson()
    {
        if (m_classroom) {
            m_classroom->leaveClassRoom();
            m_classroom->clearUsers();
            m_classroom->setEventHandler(nullptr);
        }
        m_reader.kill();
        m_reader.waitForFinished();
    }

    // Empty when the lesson runs, else what failed.
    QString start()
    {
        // Steps depend on those before them: the broker serves both IM clients, the reader has to
        // create the group before this classroom can join it, and the handler is built on the
        // signed-in client. Each failure returns at once; what was already started is taken down
        // by the destructors.
        m_broker.useShippedConfig();
        m_broker.setUsers(kImUsers);
        if (!m_broker.start())
            return m_broker.errorString();
        m_services = std::make_unique<KcClassroomServices>();
        if (!m_services->start())
            return m_services->errorString();
        // These values replace the ones from initTestCase() for the rest of the run. handUp()
        // compares with the earlier API path, so it has to stay declared before the first case
        // that starts this lesson.
        setApp("HostAddress", m_services->baseUrl());
        setApp("API_CourseAction", QLatin1String(kCourseActionApi));
        setApp("appID", QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The process id keeps the name apart between test processes running side by side: process
        // 4321 uses listener-4321.
        m_group = QStringLiteral("listener-%1").arg(QCoreApplication::applicationPid());

        // Starts from the system environment so that the reader keeps the paths it needs to run;
        // only the password is added.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KC_LISTENER_IM_SIGN"), kImUsers.value(QString::number(kSpeakerUid)));
        m_reader.setProcessEnvironment(environment);
        // The reader's error output goes straight to the test's own, leaving standard output as a
        // clean stream of one line per message.
        m_reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // One notification can bring several lines or only part of one. The loop takes whole lines
        // and leaves an unfinished one in the buffer for the next notification.
        QObject::connect(&m_reader, &QProcess::readyReadStandardOutput, [this] {
            while (m_reader.canReadLine())
                m_lines << QString::fromUtf8(m_reader.readLine()).trimmed();
        });
        m_reader.start(QStringLiteral(KC_LISTENER_IM_READER),
                       {m_broker.host(), QString::number(m_broker.port()), QString::number(kSpeakerUid), m_group});
        // The reader prints "ready" only after the broker side confirmed the group, so from here
        // on joinGroup() has something to join.
        if (!QTest::qWaitFor([this] { return m_lines.contains(QLatin1String("ready")); }, kLessonWaitMs))
            return QStringLiteral("the speaker's IM client did not create the group");
        // Drops the "ready" line; from here the list holds group messages only.
        m_lines.clear();

        m_im = std::make_unique<KcIM>();
        m_im->setBrokerHost(m_broker.host());
        m_im->setBrokerPort(m_broker.port());
        m_im->initIM();
        // The || keeps the order: joining is asked for only once the login has been answered with
        // success.
        if (!imAnswers(KcIMConstants::RequestLogin,
                       [this] { m_im->login(kImAppId, QString::number(kOwnUid), 0, kImUsers.value(QString::number(kOwnUid))); })
            || !imAnswers(KcIMConstants::RequestJoinGroup, [this] { m_im->joinGroup(m_group); }))
            return QStringLiteral("the listener's IM client did not join the group: ") + m_broker.output().right(1000);

        // A plain pointer that this class never deletes; the destructor only detaches from it.
        m_classroom = KcEngineFactory::createClassroomManager(nullptr);
        m_handler = std::make_unique<KcEventHandler>(m_classroom, nullptr, m_im.get());
        m_classroom->setEventHandler(m_handler.get());
        // The control works on the engine inside the classroom manager. It is valid only when that
        // engine is the local RTC layer, and the cases cannot script remote users or read encoder
        // calls without it.
        m_rtc = std::make_unique<kcrtc::RtcTestControl>(m_classroom->getEngine()->getRtcEngine());
        if (!m_rtc->isValid())
            return QStringLiteral("not the local RTC layer");
        // The remote users are added before the join, so that they can be found in the classroom
        // when the loop below checks for them.
        m_rtc->addRemoteUser(kSpeakerUid);
        m_rtc->addRemoteUser(kOtherUid);
        // sc_course_number carries the IM group name, and sc_id is the course that hand-up reports
        // are filed under. The speaker is named by e_code, while the two listener classrooms are
        // listed as members.
        const QJsonObject course{{"sc_id", kServicesCourseId}, {"sc_course_number", m_group}, {"type", 1},
                                 {"uid", QString::number(kOwnUid)}, {"e_code", QString::number(kSpeakerUid)},
                                 {"defaultSchoolName", "North School"}, {"c_name", "Room 3"}, {"realname", "Ms Li"},
                                 {"member", QJsonArray{QJsonObject{{"r_uid", QString::number(kOwnUid)}},
                                                       QJsonObject{{"r_uid", QString::number(kOtherUid)}}}}};
        if (m_classroom->joinClassRoom(course) != 0)
            return QStringLiteral("the classroom did not join");
        // Without this check a missing user would show up later as a null pointer in a case; here
        // it gives a message that names the uid.
        for (int uid : {kOwnUid, kSpeakerUid, kOtherUid}) {
            if (!m_classroom->getUser(static_cast<unsigned>(uid)))
                return QStringLiteral("no user %1 in the classroom").arg(uid);
        }
        // Profile changes follow each other quickly here.
        gate()->setDelays(50, 500);
        return {};
    }

    IKcClassRoomManager* classroom() const { return m_classroom; }
    KcEventHandler* handler() const { return m_handler.get(); }
    IKcNetWorkManager* network() const { return KcWirehub::getInst(nullptr); }
    kcrtc::RtcTestControl& rtc() const { return *m_rtc; }
    // The interface offers no access to the gate, so this goes to the concrete class. The cast
    // holds only while the factory's manager is a KcClassRoomManager.
    KcVideoProfileGate* gate() const { return static_cast<KcClassRoomManager*>(m_classroom)->profileGate(); }
    KcClassroomServices& services() const { return *m_services; }
    QString group() const { return m_group; }
    // The speaker's IM client's lines since the lesson began.
    QStringList lines() const { return m_lines; }

private:
    // Runs one IM request and waits for its own answer, passing over results of other request
    // types. A missing error code reads as -1. A refused request makes the predicate false on each
    // poll, so the failure is reported only after the full 20 seconds.
    bool imAnswers(const char* request, const std::function<void()>& ask)
    {
        // The spy is set up before asking, so an answer that is emitted during the call itself is
        // not lost.
        QSignalSpy results(m_im.get(), &KcIM::sigResult);
        ask();
        return QTest::qWaitFor(
                [&] {
                    for (const QList<QVariant>& arguments : results) {
                        const QJsonObject result = arguments.first().toJsonObject();
                        if (result.value(KcIMConstants::KeyRequestType).toString() == QLatin1String(request))
                            return result.value(KcIMConstants::KeyErrorCode).toInt(-1) == KcIMConstants::CodeOk;
                    }
                    return false;
                },
                kLessonWaitMs);
    }

    // Members are destroyed in reverse order: the RTC control and the handler go before the IM
    // client that the handler uses, and the broker goes last, after its clients.
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    QProcess m_reader;
    QStringList m_lines;
    QString m_group;
    std::unique_ptr<KcIM> m_im;
    std::unique_ptr<KcEventHandler> m_handler;
    // Not owned; null until start() gets as far as the classroom manager.
    IKcClassRoomManager* m_classroom = nullptr;
    std::unique_ptr<kcrtc::RtcTestControl> m_rtc;
};

// Cases call the window's slots or emit its services' signals, then compare what the doubles
// recorded. Most build a Lesson of their own; three share one RealLesson, so those have to count
// from a starting point or restore what they change. Cases run in the order they are declared.
class TstListenerTeach : public QObject
{
    Q_OBJECT

private:
    // The course record handed to a window, and also what a check-out is expected to give back.
    // Status and member mark are strings, not numbers.
    QJsonObject record(const QString& status, const QString& member) const
    {
        return QJsonObject{{"uid", QString::number(kOwnUid)}, {"sc_id", "77"}, {"sc_status", status},
                           {"sm_member_status", member}};
    }
    // A window over the lesson's services, built and shown with a class view open.
    KcScenarioListenerTeachWindow* openWindow(Lesson& lesson, const QJsonObject& courseRecord)
    {
        // The services go in before initWindow() and the record before showWindow(), since the
        // record decides which view is shown. No event handler is connected, so the cases call the
        // slots themselves. The caller owns the window.
        auto* window = new KcScenarioListenerTeachWindow;
        window->setActionManager(&lesson.actions);
        window->setClassRoomManager(&lesson.classroom);
        window->setNetWorkManager(&lesson.network);
        window->setEventCenter(&lesson.center);
        window->initWindow();
        window->applyClassRecord(courseRecord);
        window->showWindow();
        return window;
    }

    // The same window over the real lesson's classroom manager and network centre.
    KcScenarioListenerTeachWindow* openRealWindow(Lesson& lesson, RealLesson& real)
    {
        // Only the classroom and the network centre are real here. Actions and the event centre
        // stay doubles, so leaving and history requests can still be read from the lesson.
        auto* window = new KcScenarioListenerTeachWindow;
        window->setActionManager(&lesson.actions);
        window->setClassRoomManager(real.classroom());
        window->setNetWorkManager(real.network());
        window->setEventCenter(&lesson.center);
        window->initWindow();
        window->applyClassRecord(record("2", "1"));
        window->showWindow();
        return window;
    }
    // The real lesson, started on first use; null (with the reason logged) when it cannot run.
    RealLesson* realLesson()
    {
        // A failed start is thrown away again, so the next case that asks makes a fresh attempt
        // instead of using a half-built lesson.
        if (!m_real) {
            m_real = std::make_unique<RealLesson>();
            const QString error = m_real->start();
            if (!error.isEmpty()) {
                qWarning() << "the lesson over the real services did not start:" << error;
                m_real.reset();
            }
        }
        return m_real.get();
    }
    // The hand-up messages the speaker's IM client heard, each as {"group", "sender", "message"}.
    static QList<QJsonObject> handUpsHeard(const RealLesson& real)
    {
        // Each line is JSON whose "message" is itself JSON text, so it is parsed twice and the
        // decoded object put back in place. The result covers the whole lesson so far; callers
        // compare its size with an earlier count.
        QList<QJsonObject> heard;
        for (const QString& line : real.lines()) {
            QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
            const QJsonObject sent = QJsonDocument::fromJson(entry.value("message").toString().toUtf8()).object();
            if (sent.value("eventid").toString() == QLatin1String("ID_USER_HANDUP")) {
                entry.insert("message", sent);
                heard.append(entry);
            }
        }
        return heard;
    }
    // The value of from is the number of requests received before the step under test. With 7 seen
    // before and 9 now, only the last two are looked at.
    static QList<QJsonObject> courseActions(const RealLesson& real, int from)
    {
        QList<QJsonObject> actions;
        for (const QJsonObject& request : real.services().receivedRequests().mid(from)) {
            if (request.value("path").toString().endsWith(QLatin1String(kCourseActionApi)))
                actions.append(request);
        }
        return actions;
    }

    // Declared before m_real, so it is destroyed after the real lesson.
    KcTestRoots m_roots;
    std::unique_ptr<RealLesson> m_real;

private slots:
    void initTestCase()
    {
        QVERIFY(m_roots.isValid());
        // Lets image paths that begin with imageDir: resolve, as in the style sheets that
        // qualityIcon() compares.
        QDir::setSearchPaths(QStringLiteral("imageDir"), {QStringLiteral(KC_BIN_DIR "/Environment/images")});
        setApp("scalefactor", 1.0);
        setApp("API_CourseAction", "/api/courseAction");
        setApp("HostAddress", "http://127.0.0.1:1");
        // The window's canvas messages carry this uid, as openText() expects.
        setApp("uid", kOwnUid);
        // Scripted canvas programs end themselves when this test is gone.
        qputenv("KC_LISTENER_PEER_OWNER", QByteArray::number(QCoreApplication::applicationPid()));
    }

    void cleanup()
    {
        // No canvas program of this test outlives a case.
        KcListenerCanvasLink::endProgram(QLatin1String(kCanvasImage));
    }

    void init()
    {
        // Runs before each data row too, so no row sees a flag left by the one before it. The
        // properties are removed, not set to false.
        for (const char* name : {"isHD", "VisualizerRunning", "isInteractiving", "isOnNetCanvas", "videoSourceEnable"})
            setApp(name, QVariant());
    }

    void scenarioBuildsItsWindowOnce()
    {
        // Checks only that the base scenario can be made and copied by itself.
        KcScenarioListener named;
        KcScenarioListener copy = named;
        Q_UNUSED(copy)
        Lesson lesson;
        KcScenarioListenerTeach scenario;
        QCOMPARE(scenario.getScenarioID(), QStringLiteral("ID_SCENARIO_LISTENERTEACH"));
        // There is no window until initScenario() has run, so callers have to allow for a null
        // result before it.
        QVERIFY(!scenario.getScenarioMainWindow());
        lesson.hand(scenario);
        scenario.initScenario();
        QWidget* window = scenario.getScenarioMainWindow();
        QVERIFY(window);
        // A second call has to keep the window: pointers already taken from the scenario would
        // otherwise refer to another one.
        scenario.initScenario();
        QCOMPARE(scenario.getScenarioMainWindow(), window);
        // The network centre went to the window before the event centre.
        QCOMPARE(lesson.center.monitor, &lesson.network.monitor);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        // The case deletes the window itself, before the scenario and the lesson go out of scope,
        // so it does not outlive the services it points to.
        delete window;
    }

    void missingNetworkServicesAreSkipped_data()
    {
        // Two separate gaps: a network centre that has no state monitor, and no network centre at
        // all.
        QTest::addColumn<bool>("withNetwork");
        QTest::newRow("no state monitor") << true;
        QTest::newRow("no network centre") << false;
    }

    void missingNetworkServicesAreSkipped()
    {
        QFETCH(bool, withNetwork);
        Lesson lesson;
        // Set in both rows; the second row then takes the whole centre away, after hand() has
        // already passed it in.
        lesson.network.withMonitor = false;
        KcScenarioListenerTeach scenario;
        lesson.hand(scenario);
        if (!withNetwork)
            scenario.setNetWorkManager(nullptr);
        scenario.initScenario();
        // The event centre must not be given a missing monitor. The check-in and check-out that
        // follow show that connecting and disconnecting also skip it.
        QVERIFY(!lesson.center.calls.contains(QStringLiteral("setNetWorkStateMonitor")));
        scenario.checkInScenario(QJsonObject{{"property", record("2", "1")}});
        QCOMPARE(scenario.checkOutScenario(), record("2", "1"));
        delete scenario.getScenarioMainWindow();
    }

    void checkInConnectsAndCheckOutDisconnects_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QByteArray>("signal");
        // The types are written in normalised form, without const or reference, because receivers
        // are counted by this text. The list has to follow the connections the scenario makes on
        // check-in.
        const char* handlerSignals[] = {
                SIGNAL(signalOnReceiveUserLeave(QJsonObject)), SIGNAL(signalOnReceiveSwitchRole(QJsonObject)),
                SIGNAL(signlOnRecevieInteractive(QJsonObject)), SIGNAL(signalOnReceiveClassOver(QJsonObject)),
                SIGNAL(signalOnReceiveSwitchVideo(QJsonObject)), SIGNAL(signalOpenNetCanvas(QJsonObject)),
                SIGNAL(signalCloseNetCanvas(QJsonObject)), SIGNAL(signalCanvasClearAll(QJsonObject)),
                SIGNAL(signalNetCanvasAllData(QJsonObject)), SIGNAL(signalOnRoateVisualizerVideo(QJsonObject)),
                SIGNAL(signalNetCanvasNewStroke(QJsonObject)), SIGNAL(signalNetCanvasEraser(QJsonObject))};
        QTest::newRow("user joined") << "classroom" << QByteArray(SIGNAL(signalUserJoined(IKcUser*)));
        QTest::newRow("network quality") << "local user" << QByteArray(SIGNAL(signalNetworkQuality(NetworkQuality)));
        // SIGNAL() puts a digit in front of the signature; signal + 1 skips it, so the row is
        // called signalOpenNetCanvas(QJsonObject) rather than 2signalOpenNetCanvas(QJsonObject).
        // The column keeps the digit, which receivers() needs.
        for (const char* signal : handlerSignals)
            QTest::newRow(signal + 1) << "handler" << QByteArray(signal);
        QTest::newRow("network state") << "monitor" << QByteArray(SIGNAL(sglNetWorkState(bool)));
        QTest::newRow("login state") << "login" << QByteArray(SIGNAL(sglLoginStateChanged(LoginState)));
    }

    void checkInConnectsAndCheckOutDisconnects()
    {
        QFETCH(QString, sender);
        QFETCH(QByteArray, signal);
        Lesson lesson;
        KcScenarioListenerTeach scenario;
        lesson.hand(scenario);
        scenario.initScenario();
        // Asks the sender named by the row for its receivers. The last return covers the login
        // service, the one sender left.
        const auto count = [&] {
            if (sender == QLatin1String("classroom"))
                return lesson.classroom.connections(signal.constData());
            if (sender == QLatin1String("local user"))
                return lesson.own.connections(signal.constData());
            if (sender == QLatin1String("handler"))
                return lesson.events.connections(signal.constData());
            if (sender == QLatin1String("monitor"))
                return lesson.network.monitor.connections(signal.constData());
            return lesson.network.login.connections(signal.constData());
        };
        // Building the window must not connect anything yet. After check-in exactly one receiver
        // is expected, since a second connection would make the window react twice to one event,
        // and after check-out none may be left.
        QCOMPARE(count(), 0);
        scenario.checkInScenario(QJsonObject{{"property", record("2", "1")}});
        QCOMPARE(count(), 1);
        QCOMPARE(scenario.checkOutScenario(), record("2", "1"));
        QCOMPARE(count(), 0);
        delete scenario.getScenarioMainWindow();
    }

    void checkInHandsOnTheCourseRecord()
    {
        Lesson lesson;
        KcScenarioListenerTeach scenario;
        lesson.hand(scenario);
        scenario.initScenario();
        scenario.checkInScenario(QJsonObject{{"property", record("2", "0")}});
        auto* window = qobject_cast<KcScenarioListenerTeachWindow*>(scenario.getScenarioMainWindow());
        QCOMPARE(window->classRecord(), record("2", "0"));
        QVERIFY(lesson.events.calls().contains(QStringLiteral("setCourseInfo")));
        // Events reach the window through the check-in's connections, and no longer after check-out.
        emit lesson.events.signalOnRoateVisualizerVideo(message({{"uid", kOwnUid}, {"roate", 90}}));
        // QTRY_COMPARE leaves room for delivery through the event loop; the event reaches the slot
        // through the connection and is not called directly.
        QTRY_COMPARE(lesson.classroom.rotations, QList<int>{90});
        scenario.checkOutScenario();
        emit lesson.events.signalOnRoateVisualizerVideo(message({{"uid", kOwnUid}, {"roate", 180}}));
        // Absence cannot be waited for, so the event loop runs for 50 ms to let a delivery still
        // on its way arrive before the list is compared.
        QTest::qWait(50);
        QCOMPARE(lesson.classroom.rotations, QList<int>{90});
        // A check-in without a course record shows the course page, hand-up off.
        scenario.checkInScenario(QJsonObject());
        QVERIFY(!window->classViewOn());
        QCOMPARE(window->displayMode(), 0);
        scenario.checkOutScenario();
        delete window;
    }

    void courseRecordDecidesTheView_data()
    {
        // Status 2 or 5 opens the class view whatever the member mark is. With status 0 the mark
        // decides: 1 opens it, 0 keeps the course page and 3 keeps the answer of the record
        // before, so the last two rows differ only in that earlier record. Mode 2 goes with the
        // class view and 0 with the course page.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("classView");
        QTest::addColumn<int>("mode");
        QTest::newRow("running, not a member") << "" << "2" << "0" << true << 2;
        QTest::newRow("status 5") << "" << "5" << "3" << true << 2;
        QTest::newRow("member") << "" << "0" << "1" << true << 2;
        QTest::newRow("not a member") << "" << "0" << "0" << false << 0;
        QTest::newRow("3 after a member") << "1" << "0" << "3" << true << 2;
        QTest::newRow("3 after not a member") << "0" << "0" << "3" << false << 0;
    }

    void courseRecordDecidesTheView()
    {
        QFETCH(QString, before);
        QFETCH(QString, status);
        QFETCH(QString, member);
        QFETCH(bool, classView);
        QFETCH(int, mode);
        Lesson lesson;
        // The first record gives the member mark that a later 3 falls back on. The second goes to
        // the same window, as the memory is the window's own.
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("0", before)));
        window->applyClassRecord(record(status, member));
        window->showWindow();
        QCOMPARE(window->classViewOn(), classView);
        QCOMPARE(window->displayMode(), mode);
        QCOMPARE(window->coursePage()->isVisible(), !classView);
        QCOMPARE(window->mainVideo()->isVisible(), classView);
        QCOMPARE(window->infoBars().speakerInfoWidget()->isVisible(), classView);
        // One entry for each round of applying a record and showing the window, even when the
        // course page is what shows.
        QCOMPARE(lesson.center.calls.count(QStringLiteral("enterCourseRoom")), 2);
    }

    void interaction_data()
    {
        // Only an interaction of this classroom touches its own profile: 60 on a start with HD, 50
        // without, 33 at the end. A running visualizer prevents the change in both directions, the
        // booth source at the end. Mode 3 holds during the own interaction and 4 after it, while
        // another classroom's leaves mode 2.
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("hd");
        QTest::addColumn<QString>("running"); // "visualizer", "booth" or ""
        QTest::addColumn<QList<int>>("profiles");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("interacting");
        QTest::addColumn<int>("onMain");
        QTest::addColumn<int>("onSmall"); // 0: the small tile is hidden
        QTest::newRow("own start HD") << kOwnUid << true << "true" << "" << QList<int>{60} << 3 << true << kSpeakerUid << 0;
        QTest::newRow("own start") << kOwnUid << true << "false" << "" << QList<int>{50} << 3 << true << kSpeakerUid << 0;
        QTest::newRow("own start visualizer") << kOwnUid << true << "true" << "visualizer" << QList<int>{} << 3 << true
                                              << kSpeakerUid << 0;
        QTest::newRow("own end") << kOwnUid << false << "true" << "" << QList<int>{33} << 4 << false << kSpeakerUid << 0;
        QTest::newRow("own end booth") << kOwnUid << false << "true" << "booth" << QList<int>{} << 4 << false
                                       << kSpeakerUid << 0;
        QTest::newRow("own end visualizer") << kOwnUid << false << "false" << "visualizer" << QList<int>{} << 4 << false
                                            << kSpeakerUid << 0;
        QTest::newRow("other start") << kOtherUid << true << "true" << "" << QList<int>{} << 2 << false << kOtherUid
                                     << kSpeakerUid;
        QTest::newRow("other end") << kOtherUid << false << "true" << "" << QList<int>{} << 2 << false << kSpeakerUid << 0;
    }

    void interaction()
    {
        QFETCH(int, target);
        QFETCH(bool, start);
        QFETCH(QString, hd);
        QFETCH(QString, running);
        QFETCH(QList<int>, profiles);
        QFETCH(int, mode);
        QFETCH(bool, interacting);
        QFETCH(int, onMain);
        QFETCH(int, onSmall);
        Lesson lesson;
        // Handed over as the text "true" or "false", not as a bool.
        setApp("isHD", hd);
        setApp("VisualizerRunning", running == QLatin1String("visualizer"));
        if (running == QLatin1String("booth"))
            lesson.own.current = QStringLiteral("ID_VIDEO_SCENARIO_BOOTH");
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // An interaction that ends began first.
        if (!start)
            window->slotOnRecevieInteractiveMsg(message({{"uid", target}, {"isStart", true}}));
        // Puts a 0 into the recorded profiles as a marker between preparation and the step under
        // test.
        lesson.classroom.setVideoProfile(0);
        // Opening the window and a preparing start may have recorded calls of their own; only
        // those of the next event are to be compared.
        lesson.own.calls.clear();
        lesson.other.calls.clear();
        // One flag drives the whole message: a start asks for the broadcaster role with sound on,
        // an end for the listener role with sound off. Video stays unmuted in both.
        window->slotOnRecevieInteractiveMsg(message(
                {{"uid", target}, {"isStart", start}, {"isBroadcaster", start}, {"isMuteAudio", !start}, {"isMuteVideo", false}}));
        // Takes what follows the marker. With 60, 0, 33 recorded, the 0 is at index 1, mid(2)
        // leaves 33, and the 60 of the preparing start is not counted.
        QCOMPARE(lesson.classroom.profiles().mid(lesson.classroom.profiles().indexOf(0) + 1), profiles);
        QCOMPARE(window->displayMode(), mode);
        QCOMPARE(window->interacting(), interacting);
        // The window's own flag and the application property have to agree, since other parts of
        // the program can read only the property.
        QCOMPARE(QCoreApplication::instance()->property("isInteractiving").toBool(), interacting);
        // For an interaction of this classroom the main view is expected to hold no classroom
        // user, whatever onMain says; that column counts only for the rows with another classroom.
        QCOMPARE(window->mainVideo()->getIKcUser() ? window->mainVideo()->getIKcUser()->getUid() : 0,
                 target == kOwnUid ? 0 : onMain);
        QCOMPARE(window->smallVideo()->isVisible(), onSmall != 0);
        if (onSmall)
            QCOMPARE(window->smallVideo()->getIKcUser()->getUid(), onSmall);
        if (target == kOwnUid) {
            const QString audio = start ? "false" : "true";
            // The order is part of the check: the role changes first, then audio, then video. Role
            // 0 belongs to a start and 1 to an end.
            QCOMPARE(lesson.own.calls, (QStringList{QStringLiteral("switchRole(%1)").arg(start ? 0 : 1),
                                                   "muteAudio(" + audio + ")", "muteVideo(false)"}));
            QCOMPARE(noticeText(window.data()), start ? QStringLiteral("ID_INTERACTION_REMIND")
                                                      : QStringLiteral("ID_INTERACTION_REMIND_EDN"));
        } else {
            // Another classroom's video is received only for the length of its interaction, and -1
            // stands for nobody interacting. This classroom's own role is not involved.
            QCOMPARE(lesson.other.calls, QStringList{start ? "muteVideo(false)" : "muteVideo(true)"});
            QCOMPARE(lesson.classroom.getInteractiveUid(), start ? kOtherUid : -1);
        }
    }

    void roleSwitch_data()
    {
        // The notice depends on a change of the audio mute: muted before and unmuted now shows
        // ID_AUDIO_OPEN, while unmuted before and now shows nothing. A disabled video source
        // leaves out the muteVideo call and nothing else.
        QTest::addColumn<bool>("mutedBefore");
        QTest::addColumn<bool>("broadcaster");
        QTest::addColumn<bool>("sourceEnabled");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("notice");
        QTest::newRow("unmuted") << true << true << true
                                 << QStringList{"switchRole(0)", "muteAudio(false)", "muteVideo(false)"} << "ID_AUDIO_OPEN";
        QTest::newRow("source off") << true << true << false << QStringList{"switchRole(0)", "muteAudio(false)"}
                                    << "ID_AUDIO_OPEN";
        QTest::newRow("same mute") << false << false << true
                                   << QStringList{"switchRole(1)", "muteAudio(false)", "muteVideo(false)"} << "";
    }

    void roleSwitch()
    {
        QFETCH(bool, mutedBefore);
        QFETCH(bool, broadcaster);
        QFETCH(bool, sourceEnabled);
        QFETCH(QStringList, calls);
        QFETCH(QString, notice);
        Lesson lesson;
        lesson.own.audioMuted = mutedBefore;
        setApp("videoSourceEnable", sourceEnabled);
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // The notice helper is one shared instance, so a toast from an earlier case is stopped
        // before the starting text is read.
        KcToolTipHelp::Instance()->stopToast();
        const QString before = noticeText(window.data());
        // A role change addressed to another classroom has to pass without effect. It is sent
        // first, so a call it made on this classroom's user would also spoil the exact list below.
        window->slotOnRecevieSwitchRoleMsg(message({{"uid", kOtherUid}, {"isBroadcaster", true}}));
        QVERIFY(lesson.other.calls.isEmpty());
        window->slotOnRecevieSwitchRoleMsg(
                message({{"uid", kOwnUid}, {"isBroadcaster", broadcaster}, {"isMuteAudio", false}, {"isMuteVideo", false}}));
        QCOMPARE(lesson.own.calls, calls);
        // An empty notice column means that the text has to be the one from before, not that it is
        // empty.
        QCOMPARE(noticeText(window.data()), notice.isEmpty() ? before : notice);
        // Holds in all rows, since each message unmutes the audio; the button follows the new
        // state even when no notice is shown.
        QVERIFY(window->infoBars().audioButton()->styleSheet().contains(QLatin1String("ID_AUDIO_OPENED")));
    }

    void joinsAndLeave()
    {
        Lesson lesson;
        // Status 0 without membership starts on the course page, so the switch to the class view
        // below can only come from the speaker's join.
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("0", "0")));
        QVERIFY(window->coursePage()->isVisible());
        // Another listener classroom is received only while it is in the interaction.
        QMetaObject::invokeMethod(window.data(), "slotOnUserJoin", Q_ARG(IKcUser*, &lesson.other));
        // invokeMethod() runs the slot directly within one thread, so the result can be checked
        // without waiting.
        QCOMPARE(lesson.other.calls, QStringList{"muteVideo(true)"});
        lesson.other.calls.clear();
        // Marks the other classroom as the interacting one. Its second join must then leave the
        // video alone, or the running interaction would lose its picture.
        lesson.classroom.setInteractiveUid(kOtherUid);
        QMetaObject::invokeMethod(window.data(), "slotOnUserJoin", Q_ARG(IKcUser*, &lesson.other));
        QVERIFY(lesson.other.calls.isEmpty());
        QVERIFY(!window->classViewOn());
        // The speaker's arrival opens the class view although the record alone did not.
        QMetaObject::invokeMethod(window.data(), "slotOnUserJoin", Q_ARG(IKcUser*, &lesson.speaker));
        QVERIFY(window->classViewOn());
        QCOMPARE(window->displayMode(), 2);
        QVERIFY(!window->coursePage()->isVisible());
        QCOMPARE(window->mainVideo()->getIKcUser(), &lesson.speaker);
        QCOMPARE(window->infoBars().schoolLabel()->text(), QStringLiteral("North School - Room 3"));
        QCOMPARE(window->infoBars().nameLabel()->text(), QStringLiteral("Ms Li"));
        // Another classroom leaving changes nothing; the speaker classroom leaving is noticed.
        window->slotOnUserLeave(message({{"uid", kOtherUid}}));
        QCOMPARE(lesson.other.getStatus(), UserStatusActive);
        window->slotOnUserLeave(message({{"uid", kSpeakerUid}}));
        QCOMPARE(lesson.speaker.getStatus(), UserStatusLeft);
        // The notice is the school name followed directly by the text id, with no blank between
        // them.
        QCOMPARE(noticeText(window.data()), QStringLiteral("North SchoolID_LEAVE_CLASSROOM"));
    }

    void networkState()
    {
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // A window starts out as online, so this first report is no change and must not reach the
        // classroom.
        window->slotInternetStatusChanged(true);
        QVERIFY(lesson.classroom.networkStates.isEmpty());
        window->slotInternetStatusChanged(false);
        window->slotInternetStatusChanged(false);
        QCOMPARE(lesson.classroom.networkStates, QList<bool>{false});
        // Mode 5 is the state without a network. Coming back gives mode 2, unless this classroom
        // is in an interaction.
        QCOMPARE(window->displayMode(), 5);
        window->slotInternetStatusChanged(true);
        QCOMPARE(window->displayMode(), 2);
        // While this classroom is in an interaction a returning network keeps the hand-up off.
        window->slotOnRecevieInteractiveMsg(message({{"uid", kOwnUid}, {"isStart", true}}));
        window->slotInternetStatusChanged(false);
        window->slotInternetStatusChanged(true);
        QCOMPARE(window->displayMode(), 5);
        // Six reports came in and four were passed on; the first online report and the repeated
        // offline one are missing.
        QCOMPARE(lesson.classroom.networkStates, (QList<bool>{false, true, false, true}));
    }

    void qualityIcon_data()
    {
        // Bars fall from 4 to 0 as the two values rise to 6. Two rows lie outside that line: 0,0
        // counts as full signal, and 8,8 gives 3 bars instead of none.
        QTest::addColumn<int>("tx");
        QTest::addColumn<int>("rx");
        QTest::addColumn<int>("bars");
        QTest::newRow("1,2") << 1 << 2 << 4;
        QTest::newRow("3,4") << 3 << 4 << 3;
        QTest::newRow("4,5") << 4 << 5 << 2;
        QTest::newRow("5,6") << 5 << 6 << 1;
        QTest::newRow("6,6") << 6 << 6 << 0;
        QTest::newRow("0,0") << 0 << 0 << 4;
        QTest::newRow("8,8") << 8 << 8 << 3;
    }

    void qualityIcon()
    {
        QFETCH(int, tx);
        QFETCH(int, rx);
        QFETCH(int, bars);
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        NetworkQuality quality;
        quality.tx = tx;
        quality.rx = rx;
        // The quality is passed as the whole structure, both directions together; the icon is
        // chosen from the pair, not from one of them.
        QMetaObject::invokeMethod(window.data(), "slotUserNetworkQuality", Q_ARG(NetworkQuality, quality));
        // The bar count is the number in the image name, so 4 bars ask for
        // ID_LISTENER_SIGNAL_4.png.
        QCOMPARE(window->infoBars().signalButton()->styleSheet(),
                 QStringLiteral("border-image: url(imageDir:/ID_LISTENER_SIGNAL_%1.png);").arg(bars));
    }

    void handUp_data()
    {
        // A raised hand is reported as action type 5 and a lowered one as 6, both as text.
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("notice");
        QTest::newRow("up") << true << "5" << "ID_OK_HANDUP";
        QTest::newRow("down") << false << "6" << "ID_CANCEL_HANDUP";
    }

    void handUp()
    {
        QFETCH(bool, up);
        QFETCH(QString, kind);
        QFETCH(QString, notice);
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // The answer is set before the hand goes up, so the request made inside the slot finds it.
        lesson.requester.answerEveryRequestWith(QJsonObject{{"success", true}});
        QMetaObject::invokeMethod(window.data(), "slotUserHandUp", Q_ARG(bool, up));
        // A hand-up takes two ways: one message to the classroom and one HTTP report to the back
        // end. Both are checked, and each has to happen exactly once.
        QCOMPARE(lesson.classroom.sent.size(), 1);
        const QJsonObject sent = lesson.classroom.sent.first();
        QCOMPARE(sent.value("eventid").toString(), QStringLiteral("ID_USER_HANDUP"));
        QCOMPARE(sent.value("property").toObject(), (QJsonObject{{"uid", kOwnUid}, {"isHandup", up}}));
        // The uid travels as a JSON number in the classroom message, but as text in the sa_code
        // field of the report.
        QVERIFY(sent.value("property").toObject().value("uid").isDouble());
        QCOMPARE(noticeText(window.data()), notice);
        QCOMPARE(lesson.requester.requests().size(), 1);
        const FakeHttpRequester::Request request = lesson.requester.requests().first();
        QCOMPARE(request.params, (QMap<QString, QString>{{"sa_course_id", "77"}, {"sa_action_type", kind},
                                                        {"sa_code", QString::number(kOwnUid)}}));
        QCOMPARE(request.api, QStringLiteral("/api/courseAction"));
        QCOMPARE(request.flag, 0);
        // Any reply ends the wait.
        QTRY_COMPARE(lesson.requester.listeners(), 0);
    }

    void handUpThroughTheLesson_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("kind");
        QTest::newRow("up") << true << "5";
        QTest::newRow("down") << false << "6";
    }

    void handUpThroughTheLesson()
    {
        QFETCH(bool, up);
        QFETCH(QString, kind);
        RealLesson* real = realLesson();
        QVERIFY(real);
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openRealWindow(lesson, *real));
        // The real lesson is shared between rows, so lines and requests from earlier rows are
        // still there. Both counts are taken before the hand goes up.
        const int heardBefore = handUpsHeard(*real).size();
        const int requestsBefore = real->services().receivedRequests().size();
        // The message leaves through the real IM client and comes back from the speaker's process,
        // so unlike in handUp() the result has to be waited for.
        QMetaObject::invokeMethod(window.data(), "slotUserHandUp", Q_ARG(bool, up));
        // The speaker classroom's IM client hears it from this classroom in the course group.
        QTRY_COMPARE_WITH_TIMEOUT(handUpsHeard(*real).size(), heardBefore + 1, kLessonWaitMs);
        // The new entry is the last one, because lines are kept in the order of arrival.
        const QJsonObject heard = handUpsHeard(*real).last();
        QCOMPARE(heard.value("group").toString(), real->group());
        QCOMPARE(heard.value("sender").toString(), QString::number(kOwnUid));
        const QJsonObject property = heard.value("message").toObject().value("property").toObject();
        QCOMPARE(property, (QJsonObject{{"uid", kOwnUid}, {"isHandup", up}}));
        QVERIFY(property.value("uid").isDouble());
        // The report reaches the back end through the network centre.
        QTRY_COMPARE_WITH_TIMEOUT(courseActions(*real, requestsBefore).size(), 1, kLessonWaitMs);
        QCOMPARE(courseActions(*real, requestsBefore).first().value("method").toString(), QStringLiteral("POST"));
        // The course id is the one the classroom joined with, not the 77 of the record given to
        // the window: the report follows the classroom manager's course.
        QCOMPARE(courseActions(*real, requestsBefore).first().value("params").toObject(),
                 (QJsonObject{{"sa_course_id", kServicesCourseId}, {"sa_action_type", kind},
                              {"sa_code", QString::number(kOwnUid)}}));
    }

    void interactionEncoder_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("hd");
        QTest::addColumn<QString>("running"); // "visualizer", "booth" (this classroom's source) or ""
        QTest::addColumn<QSize>("encoder"); // invalid: left as it was
        QTest::addColumn<int>("clientRole"); // 1 broadcaster, 2 audience
        // The rows follow interaction_data() with the encoder's picture size in place of the
        // profile number: 1920x1080 where that table has 60, 1280x720 for 50 and 640x360 for 33.
        QTest::newRow("own start HD") << kOwnUid << true << "true" << "" << QSize(1920, 1080) << 1;
        QTest::newRow("own start") << kOwnUid << true << "false" << "" << QSize(1280, 720) << 1;
        QTest::newRow("own start visualizer") << kOwnUid << true << "true" << "visualizer" << QSize() << 1;
        // The booth source holds the profile only when the interaction ends.
        QTest::newRow("own start booth") << kOwnUid << true << "true" << "booth" << QSize(1920, 1080) << 1;
        QTest::newRow("own end") << kOwnUid << false << "true" << "" << QSize(640, 360) << 2;
        QTest::newRow("own end visualizer") << kOwnUid << false << "false" << "visualizer" << QSize() << 2;
        QTest::newRow("own end booth") << kOwnUid << false << "false" << "booth" << QSize() << 2;
        // The role carries over in the shared lesson. The own end row just before leaves 2, and
        // another classroom's interaction has to leave it at that.
        QTest::newRow("other start") << kOtherUid << true << "true" << "" << QSize() << 2;
        QTest::newRow("other end") << kOtherUid << false << "true" << "" << QSize() << 2;
    }

    void interactionEncoder()
    {
        QFETCH(int, target);
        QFETCH(bool, start);
        QFETCH(QString, hd);
        QFETCH(QString, running);
        QFETCH(QSize, encoder);
        QFETCH(int, clientRole);
        RealLesson* real = realLesson();
        QVERIFY(real);
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openRealWindow(lesson, *real));
        IKcUser* local = real->classroom()->getLocalUser();
        QVERIFY(local);
        const QString source = local->getCurrentVideoSource();
        // The local user lives on in the shared lesson, so its source is put back even when a
        // check ends the case early. Otherwise a booth row would keep its source for the rows
        // after it.
        const auto restoreSource = qScopeGuard([local, source] { local->switchVideoSource(source, false); });
        if (running == QLatin1String("booth"))
            local->switchVideoSource(QStringLiteral("ID_VIDEO_SCENARIO_BOOTH"), false);
        // An interaction that ends began first; each step starts with the encoder settled.
        if (!start)
            window->slotOnRecevieInteractiveMsg(message({{"uid", target}, {"isStart", true}, {"isBroadcaster", true}}));
        // The encoder call is looked for right after the event, without waiting, so the gate has
        // to be open by then.
        QTRY_VERIFY_WITH_TIMEOUT(real->gate()->isOpen(), kLessonWaitMs);
        // Set only after the preparing start, so that in the end rows these two properties affect
        // nothing but the event under test.
        setApp("isHD", hd);
        setApp("VisualizerRunning", running == QLatin1String("visualizer"));
        // Forgets the encoder calls made while the window was opened and the interaction prepared.
        kcrtc::RtcTestControl::clearCalls();
        window->slotOnRecevieInteractiveMsg(message(
                {{"uid", target}, {"isStart", start}, {"isBroadcaster", start}, {"isMuteAudio", !start}, {"isMuteVideo", false}}));
        const QStringList configured = kcrtc::RtcTestControl::calls({"setVideoEncoderConfiguration"});
        if (encoder.isValid()) {
            // Exactly one call is allowed. The size is then read from the engine itself, which
            // also covers the way from profile to picture size.
            QCOMPARE(configured.size(), 1);
            const kcrtc::VideoEncoderConfiguration now = real->rtc().encoderConfiguration();
            QCOMPARE(QSize(now.width, now.height), encoder);
        } else {
            QVERIFY2(configured.isEmpty(), qPrintable(configured.join(' ')));
        }
        QCOMPARE(real->rtc().clientRole(), clientRole);
    }

    void lessonEventsThroughTheHandler_data()
    {
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QJsonObject>("property");
        // One row for each kind of effect that can be read from outside the window: the
        // interacting uid, the speaker's status, the canvas flag and the leave action.
        QTest::newRow("another classroom's interaction") << "ID_USER_INTERACTIVE"
                                                         << QJsonObject{{"uid", kOtherUid}, {"isStart", true}};
        QTest::newRow("the speaker classroom leaves") << "ID_USER_LEAVED" << QJsonObject{{"uid", kSpeakerUid}};
        QTest::newRow("whiteboard stopped") << "ID_STOP_LISTENER_WHITEBOARD" << QJsonObject();
        QTest::newRow("class over") << "ID_CLASS_OVER" << QJsonObject{{"uid", kSpeakerUid}};
    }

    // The lesson's events, dispatched by the real event handler, reach the checked-in screen and
    // no longer after check-out.
    void lessonEventsThroughTheHandler()
    {
        QFETCH(QString, eventId);
        QFETCH(QJsonObject, property);
        RealLesson* real = realLesson();
        QVERIFY(real);
        Lesson lesson;
        KcScenarioListenerTeach scenario;
        scenario.setActionManager(&lesson.actions);
        scenario.setClassRoomManager(real->classroom());
        scenario.setNetWorkManager(real->network());
        scenario.setEventHandler(real->handler());
        scenario.setEventCenter(&lesson.center);
        scenario.initScenario();
        // Takes over the window. Being declared after the scenario and the lesson, it is destroyed
        // before both of them.
        QScopedPointer<QWidget> shown(scenario.getScenarioMainWindow());
        auto* window = qobject_cast<KcScenarioListenerTeachWindow*>(shown.data());
        QVERIFY(window);
        IKcUser* speaker = real->classroom()->getUser(kSpeakerUid);
        QVERIFY(speaker);
        // The lesson as the other cases of the real lesson expect it again.
        const auto reset = [&] {
            real->classroom()->setInteractiveUid(-1);
            speaker->setStatus(UserStatusActive);
            lesson.actions.action("ID_SCENARIO_LEAVE_CLASSROOM")->triggers.clear();
        };
        // Also runs when a check returns early, so one failing row does not disturb the rows after
        // it.
        const auto resetAtTheEnd = qScopeGuard(reset);
        // Tells whether the row's event has had its effect. Used before and after the dispatch, it
        // has to be false first and then agree with checkedIn.
        const auto effect = [&] {
            if (eventId == QLatin1String("ID_USER_INTERACTIVE"))
                return real->classroom()->getInteractiveUid() == kOtherUid;
            if (eventId == QLatin1String("ID_USER_LEAVED"))
                return speaker->getStatus() == UserStatusLeft;
            if (eventId == QLatin1String("ID_STOP_LISTENER_WHITEBOARD"))
                return !QCoreApplication::instance()->property("isOnNetCanvas").toBool();
            return !lesson.actions.action("ID_SCENARIO_LEAVE_CLASSROOM")->triggers.isEmpty();
        };
        const QJsonObject event{{"eventid", eventId}, {"from", "ID_APP_PLEXROOM"}, {"platform", "windows"},
                                {"property", property}};
        // The same event is sent twice: first with the screen checked in, then after check-out,
        // when it has to change nothing.
        for (bool checkedIn : {true, false}) {
            reset();
            // Gives the whiteboard row something to change: its effect is this flag turning false.
            setApp("isOnNetCanvas", true);
            QVERIFY(!effect());
            if (checkedIn) {
                scenario.checkInScenario(QJsonObject{{"property", record("2", "1")}});
                scenario.showScenario();
            }
            real->handler()->dispatchEvent(event);
            // There is no wait before the check, so the handler has to deliver the event within
            // dispatchEvent().
            QCOMPARE(effect(), checkedIn);
            // In the second round no check-in came before, so a check-out has to be harmless when
            // nothing is connected.
            scenario.checkOutScenario();
            scenario.hideScenario();
        }
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kickoff");
        // Three ways out of the lesson end in the same clean-up; only the kickoff value handed to
        // the leave action differs.
        QTest::newRow("class over") << "class over" << false;
        QTest::newRow("exit question") << "exit" << false;
        QTest::newRow("kick-off") << "kickoff" << true;
    }

    void leaving()
    {
        QFETCH(QString, how);
        QFETCH(bool, kickoff);
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // Everything that leaving has to undo is switched on first: the interaction, the canvas
        // and visualizer flags and both pop-ups.
        window->slotOnRecevieInteractiveMsg(message({{"uid", kOwnUid}, {"isStart", true}}));
        setApp("isOnNetCanvas", true);
        setApp("VisualizerRunning", true);
        QMetaObject::invokeMethod(window.data(), "slotSignalBtnClicked");
        QMetaObject::invokeMethod(window.data(), "slotUserExit");
        // A QPointer turns null when its object is destroyed, so the case can tell a deleted
        // pop-up from one that is only hidden.
        QPointer<QWidget> panel = window->signalPanel();
        QPointer<QWidget> dialog = window->exitDialog();
        QVERIFY(panel && dialog);
        // An ordinary signed-out state must not end the lesson; only a sign-in elsewhere does.
        window->slotLoginStateChanged(LoginStateSignedOut);
        QVERIFY(lesson.actions.action("ID_SCENARIO_LEAVE_CLASSROOM")->triggers.isEmpty());
        if (how == QLatin1String("class over"))
            window->slotOnRecevieClassOver(message({}));
        else if (how == QLatin1String("exit"))
            emit window->exitDialog()->signalOKBtnClicked();
        else
            window->slotLoginStateChanged(LoginStateSignedInElsewhere);
        // A single entry is expected, so leaving twice would fail here as well as a wrong kickoff
        // value.
        const QList<QJsonObject> expected{QJsonObject{{"kickoff", kickoff}}};
        QCOMPARE(lesson.actions.action("ID_SCENARIO_LEAVE_CLASSROOM")->triggers, expected);
        QVERIFY(!window->signalPanel() && !window->exitDialog());
        // The window gives up its pop-ups at once, but the objects may be deleted later from the
        // event loop, hence the wait.
        QTRY_VERIFY(!panel && !dialog);
        for (const char* name : {"isOnNetCanvas", "isInteractiving", "VisualizerRunning"})
            QVERIFY2(!QCoreApplication::instance()->property(name).toBool(), name);
        QVERIFY(!window->interacting());
        QVERIFY(lesson.center.calls.contains(QStringLiteral("exitCourseRoom")));
        QVERIFY(!window->mainVideo()->getIKcUser());
        // The next lesson's network return re-enables the hand-up.
        window->slotInternetStatusChanged(false);
        // In an interaction this report would leave mode 5, as networkState() shows. Mode 2 is the
        // proof that leaving also reset the window's inner state.
        window->slotInternetStatusChanged(true);
        QCOMPARE(window->displayMode(), 2);
    }

    void pressesAndClosing()
    {
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        RecordingAction* exit = lesson.actions.action("ID_SYSTEM_EXIT");
        // A point in the upper middle of the window, taken to be clear of the tool bar.
        const QPoint elsewhere(window->width() / 2, window->height() / 3);
        // A press on the bar flips the flag only; the next press elsewhere applies the flipped state.
        QVERIFY(window->toolBarShown());
        // Flag and visibility are checked apart. After this press they disagree, flag off and bar
        // visible; after the second both are on, and only the third hides the bar.
        press(window.data(), window->toolBar()->geometry().center());
        QVERIFY(!window->toolBarShown());
        QVERIFY(window->toolBar()->isVisible());
        press(window.data(), elsewhere);
        QVERIFY(window->toolBarShown());
        QVERIFY(window->toolBar()->isVisible());
        press(window.data(), elsewhere);
        QVERIFY(!window->toolBar()->isVisible());
        // Closing without a pop-up asks for the program's exit once and keeps the window.
        QVERIFY(!window->close());
        QCOMPARE(exit->triggers.size(), 1);
        QVERIFY(window->isVisible());
        // The exit question holds presses and closing; opened twice it is the same dialog, centred.
        QMetaObject::invokeMethod(window.data(), "slotUserExit");
        KcBaseDialog* dialog = window->exitDialog();
        QMetaObject::invokeMethod(window.data(), "slotUserExit");
        QCOMPARE(window->exitDialog(), dialog);
        // The halves are rounded down separately. With a window 1920 wide and a dialog 601 wide, x
        // is 960 - 300 = 660, while halving the difference of 1319 would give 659.
        QCOMPARE(dialog->pos(), QPoint(window->width() / 2 - dialog->width() / 2, window->height() / 2 - dialog->height() / 2));
        const bool shown = window->toolBarShown();
        press(window.data(), elsewhere);
        QCOMPARE(window->toolBarShown(), shown);
        QVERIFY(!window->close());
        // Still the one exit request from before the dialog opened, so closing under the question
        // adds none.
        QCOMPARE(exit->triggers.size(), 1);
    }

    void popupHoldsPressesAndClosing_data()
    {
        // The slot is given by name, so both pop-ups run through the same checks.
        QTest::addColumn<QByteArray>("opener");
        QTest::newRow("exit question") << QByteArray("slotUserExit");
        QTest::newRow("signal panel") << QByteArray("slotSignalBtnClicked");
    }

    void popupHoldsPressesAndClosing()
    {
        QFETCH(QByteArray, opener);
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        QMetaObject::invokeMethod(window.data(), opener.constData());
        // The state is taken after the pop-up opened, since only the press must change nothing.
        const bool shown = window->toolBarShown();
        const bool barVisible = window->toolBar()->isVisible();
        press(window.data(), QPoint(window->width() / 2, window->height() / 3));
        QCOMPARE(window->toolBarShown(), shown);
        QCOMPARE(window->toolBar()->isVisible(), barVisible);
        QVERIFY(!window->close());
        // Closing is refused here too, but without asking for the program's exit, unlike a close
        // with no pop-up open.
        QVERIFY(lesson.actions.action("ID_SYSTEM_EXIT")->triggers.isEmpty());
    }

    void canvasOpenStartsOrMessagesTheProgram_data()
    {
        QTest::addColumn<QString>("runs"); // "ours", "another classroom's" or ""
        QTest::newRow("program running") << "ours";
        QTest::newRow("program started") << "";
        // Two classrooms on one machine: the other's program is not this classroom's.
        QTest::newRow("another classroom's program running") << "another classroom's";
    }

    void canvasOpenStartsOrMessagesTheProgram()
    {
        QFETCH(QString, runs);
        const bool running = runs == QLatin1String("ours");
        Lesson lesson;
        CanvasPeer peer;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // The window would start this scripted program instead of a real canvas, and on the path
        // where it is already running the name check finds the same file.
        window->canvasLink()->setProgramPath(QStringLiteral(KC_LISTENER_CANVAS_PEER));
        if (running)
            QVERIFY(peer.start(QStringLiteral(KC_LISTENER_CANVAS_PEER)));
        // Another classroom's copy: the same program with its own runtime root, running once exec'd.
        QTemporaryDir otherRoots;
        QProcess other;
        if (runs == QLatin1String("another classroom's")) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // A different runtime root is what sets the other classroom's copy apart; its file
            // name is the same.
            environment.insert(QStringLiteral("KC_RUNTIME_DIR"), otherRoots.path() + "/run");
            other.setProcessEnvironment(environment);
            other.start(QStringLiteral(KC_LISTENER_CANVAS_PEER), QStringList());
            QVERIFY(other.waitForStarted());
        }
        // Ends the other copy on early returns too. Where none was started, both calls do nothing.
        const auto endOther = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished();
        });
        // The other classroom's copy must not be found, otherwise the window would send its open
        // message to a program that is not listening to it.
        QCOMPARE(window->isNetCanvasExeExist(QLatin1String(kCanvasImage)), running);
        // When the case started the program itself, its own start is already in the list. From one
        // entry, mid(1) leaves what the window started, which has to be nothing.
        const int startsBefore = peer.starts.size();
        const QJsonObject event = whiteboardOpen({{"initOpen", true}, {"slideID", ""}, {"proportion", "4:3"}});
        window->slotOnOpenNetCanvas(event);
        QVERIFY(QCoreApplication::instance()->property("isOnNetCanvas").toBool());
        QCOMPARE(lesson.center.calls.filter("setNetCanvasOpen"), QStringList{"setNetCanvasOpen(1)"});
        // Started only when not running, with the request id and this classroom's uid; the open
        // message follows its start reply.
        QTRY_COMPARE_WITH_TIMEOUT(peer.heard.size(), 1, kPeerWaitMs);
        const QList<QStringList> started{{"ID_LISTENER_OPEN_NETCANVAS", QString::number(kOwnUid)}};
        QCOMPARE(peer.starts.mid(startsBefore), running ? QList<QStringList>() : started);
        QCOMPARE(peer.heard.first(), compact(openText("4:3", event)));
        QVERIFY(window->isNetCanvasExeExist(QLatin1String(kCanvasImage)));
        // The canvas shows: its history is fetched, the whole room when the program was just started.
        const QString history = running ? "requestHistoryData" : "requestWholeHistory";
        // No history may be fetched before the canvas reports that it shows.
        QVERIFY(lesson.center.calls.filter("History").isEmpty());
        peer.say(QLatin1String(KcCanvasIpc::OpenNetCanvasByListenerSuccess));
        QTRY_VERIFY_WITH_TIMEOUT(!lesson.center.calls.filter("History").isEmpty(), kPeerWaitMs);
        QCOMPARE(lesson.center.calls.filter("History"), QStringList{history});
        // The speaker closes the whiteboard: the canvas hides, the program stays.
        window->slotOnCloseNetCanvas(whiteboardOpen({}));
        QVERIFY(!QCoreApplication::instance()->property("isOnNetCanvas").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(peer.heard.size(), 2, kPeerWaitMs);
        QCOMPARE(peer.heard.last(), QStringLiteral("ID_CLOSE_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER_NO_END_EXE"));
        QVERIFY(window->isNetCanvasExeExist(QLatin1String(kCanvasImage)));
        // Ends the copy whoever started it; one started by the window is not held by the peer's
        // QProcess.
        window->killProcess(QLatin1String(kCanvasImage));
        QVERIFY(!window->isNetCanvasExeExist(QLatin1String(kCanvasImage)));
    }

    void canvasOpenText_data()
    {
        QTest::addColumn<QJsonObject>("event"); // empty: the start reply comes before any open event
        QTest::addColumn<QString>("proportion");
        // With no event seen yet the window falls back to 16:9 and an empty property. An event
        // that is there but names no ratio gives an empty one instead.
        QTest::newRow("start reply before any open") << QJsonObject() << "16:9";
        QTest::newRow("no proportion") << whiteboardOpen({{"initOpen", true}}) << "";
        QTest::newRow("whiteboard data") << QJsonObject{{"eventid", "ID_SPEAKER_WHITEBOARD_DATA"},
                                                        {"property", QJsonObject{{"proportion", "16:9"}}}}
                                         << "16:9";
    }

    void canvasOpenText()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QString, proportion);
        Lesson lesson;
        CanvasPeer peer;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // The program has to be running already, so that the window sends its text at once instead
        // of starting a copy.
        QVERIFY(peer.start(QStringLiteral(KC_LISTENER_CANVAS_PEER)));
        if (event.isEmpty()) {
            // A start reply out of turn: the window has to answer it although nobody asked for the
            // whiteboard.
            peer.say(QLatin1String(KcCanvasIpc::ListenerOpenNetCanvasSuccess));
        } else {
            // An earlier ratio does not survive an open without one.
            window->slotOnOpenNetCanvas(whiteboardOpen({{"proportion", "4:3"}}));
            // The second event goes in through the data slot. The last text must show its own
            // ratio, or an empty one, and not the 4:3 from the line above.
            window->slotUpdateNetCanvasData(event);
        }
        // One text for the start reply alone, two when the 4:3 open came first; the one under test
        // is the last.
        QTRY_COMPARE_WITH_TIMEOUT(peer.heard.size(), event.isEmpty() ? 1 : 2, kPeerWaitMs);
        QCOMPARE(peer.heard.last(), compact(openText(proportion, event)));
    }

    void canvasReplies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("adjustShown");
        const QString sizes = compact({{"eventid", "ID_CANVAS_WIDTH_AND_HEIGHT"}, {"canvasWidth", 1600}, {"canvasHeight", 900}});
        // In these rows -1 means that the size was left as it was. A sizes message without members
        // is different: it is taken and writes 0 for both.
        QTest::newRow("sizes") << sizes << 1600 << 900 << true << true;
        QTest::newRow("sizes without members") << compact({{"eventid", "ID_CANVAS_WIDTH_AND_HEIGHT"}}) << 0 << 0 << true << true;
        // The event id decides, not the members: a canvasWidth of 5 under another id is ignored.
        QTest::newRow("other JSON") << compact({{"eventid", "cmdarr"}, {"cmdarr", QJsonArray()}, {"canvasWidth", 5}})
                                    << -1 << -1 << true << true;
        QTest::newRow("closed from the canvas") << "ID_CLOSE_NETCANVAS_FROM_EXE_TO_VARONCLASS" << -1 << -1 << false << true;
        // Bare commands have to match the whole text. One trailing blank, or the same id wrapped
        // in JSON, is no close command.
        QTest::newRow("bare id with a blank") << "ID_CLOSE_NETCANVAS_FROM_EXE_TO_VARONCLASS " << -1 << -1 << true << true;
        QTest::newRow("bare id as JSON") << compact({{"eventid", "ID_CLOSE_NETCANVAS_FROM_EXE_TO_VARONCLASS"}}) << -1 << -1
                                         << true << true;
        // A press on the canvas comes from another process, so the window learns only by this text
        // that its adjust panel should go.
        QTest::newRow("press on the canvas") << "ID_MOUSE_PRESSED_CANVAS_WDIGET" << -1 << -1 << true << false;
    }

    void canvasReplies()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, open);
        QFETCH(bool, adjustShown);
        Lesson lesson;
        CanvasPeer peer;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        QVERIFY(peer.start(QStringLiteral(KC_LISTENER_CANVAS_PEER)));
        // Puts the canvas flag on and opens the adjust panel, so that a close command and a press
        // each have something to change.
        window->slotOnOpenNetCanvas(whiteboardOpen({{"proportion", "16:9"}}));
        QMetaObject::invokeMethod(window.data(), "slotAdjustClicked");
        QVERIFY(window->adjustPanel()->isVisible());
        // A value that none of the texts carries, so an untouched size can be told from one set to
        // 0.
        setApp("canvasWidth", -1);
        setApp("canvasHeight", -1);
        // The open above recorded its own setNetCanvasOpen(1), which would otherwise turn up in
        // the comparison at the end.
        lesson.center.calls.clear();
        // The history request after the text tells it was handled.
        peer.say(text);
        // Sent by the same program on the same channel after the text under test. Waiting for its
        // effect gives the rows that expect no change a definite end.
        peer.say(QLatin1String(KcCanvasIpc::OpenNetCanvasByListenerSuccess));
        QTRY_VERIFY_WITH_TIMEOUT(lesson.center.calls.contains("requestHistoryData"), kPeerWaitMs);
        QCOMPARE(QCoreApplication::instance()->property("canvasWidth").toInt(), width);
        QCOMPARE(QCoreApplication::instance()->property("canvasHeight").toInt(), height);
        QCOMPARE(QCoreApplication::instance()->property("isOnNetCanvas").toBool(), open);
        QCOMPARE(lesson.center.calls.filter("setNetCanvasOpen"),
                 open ? QStringList{} : QStringList{"setNetCanvasOpen(0)"});
        QCOMPARE(window->adjustPanel()->isVisible(), adjustShown);
    }

    void failedCanvasStartIsUndone()
    {
        Lesson lesson;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // A folder without the program.
        QVERIFY(QDir().mkpath(m_roots.path() + "/empty"));
        // The folder exists and the file does not, so it is the start of the program that fails.
        window->canvasLink()->setProgramPath(m_roots.path() + "/empty/VaronCanvas");
        // Has to be announced before the start is tried. The case also fails when the warning does
        // not come, so the message itself is tested.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot start the canvas program .*empty/VaronCanvas"));
        window->slotOnOpenNetCanvas(whiteboardOpen({{"proportion", "16:9"}}));
        QVERIFY(!QCoreApplication::instance()->property("isOnNetCanvas").toBool());
        // The centre is told of the open first and then of the close, so both calls are expected
        // in this order.
        QCOMPARE(lesson.center.calls.filter("setNetCanvasOpen"), (QStringList{"setNetCanvasOpen(1)", "setNetCanvasOpen(0)"}));
    }

    void canvasClosingTexts_data()
    {
        QTest::addColumn<bool>("canvasRuns");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("closing"); // empty: nothing before the network notice
        // Two things vary: who leaves, and whether a canvas program runs. When the speaker leaves,
        // the text keeps the program alive; when this classroom leaves, it is the one without
        // NO_END_EXE.
        QTest::newRow("speaker leaves") << true << "speaker leaves" << "ID_CLOSE_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER_NO_END_EXE";
        QTest::newRow("classroom leaves") << true << "leave" << "ID_CLOSE_NETCANVAS_FROM_VARONCLASS_TO_APP_BY_LISTENER";
        QTest::newRow("speaker leaves, no canvas program") << false << "speaker leaves" << "";
        QTest::newRow("classroom leaves, no canvas program") << false << "leave" << "";
    }

    void canvasClosingTexts()
    {
        QFETCH(bool, canvasRuns);
        QFETCH(QString, how);
        QFETCH(QString, closing);
        Lesson lesson;
        CanvasPeer peer;
        QScopedPointer<KcScenarioListenerTeachWindow> window(openWindow(lesson, record("2", "1")));
        // Another program on the channel is no canvas program: it hears only what goes unguarded.
        QString program = QStringLiteral(KC_LISTENER_CANVAS_PEER);
        if (!canvasRuns) {
            // The same executable under another file name. It hears the channel like the first,
            // but the window's process check does not take it for the canvas program, so a closing
            // text sent without that check would be heard.
            program = m_roots.path() + "/CanvasPeerTwin";
            // QFile::copy() does not overwrite, and two rows make this copy.
            QFile::remove(program);
            QVERIFY(QFile::copy(QStringLiteral(KC_LISTENER_CANVAS_PEER), program));
        }
        QVERIFY(peer.start(program));
        if (how == QLatin1String("speaker leaves"))
            window->slotOnUserLeave(message({{"uid", kSpeakerUid}}));
        else
            window->leaveClassroom(false);
        // The network notice goes whether or not the program runs, and closes the record; a repeated
        // report sends nothing.
        window->slotInternetStatusChanged(false);
        // Repeats the offline report, which must not send a second notice.
        window->slotInternetStatusChanged(false);
        // Going offline asks the canvas to show its exit button with isShow true; coming back
        // sends false.
        const QString notice = compact({{"eventid", "ID_NETWORK_CHANGED_LISTENER_NETCANVAS_SHOW_EXIT_BUTTON"}, {"isShow", true}});
        const QStringList expected = closing.isEmpty() ? QStringList{notice} : QStringList{closing, notice};
        QTRY_COMPARE_WITH_TIMEOUT(peer.heard.size(), expected.size(), kPeerWaitMs);
        // The list is compared as a whole: an unwanted closing text would have been sent before
        // the notice and would stand in front of it.
        QCOMPARE(peer.heard, expected);
        window->slotInternetStatusChanged(true);
        // One more text than before, which also shows that the repeated offline report sent
        // nothing in between.
        QTRY_COMPARE_WITH_TIMEOUT(peer.heard.size(), expected.size() + 1, kPeerWaitMs);
        QCOMPARE(peer.heard.last(),
                 compact({{"eventid", "ID_NETWORK_CHANGED_LISTENER_NETCANVAS_SHOW_EXIT_BUTTON"}, {"isShow", false}}));
    }
};

// Makes the application object that the widgets and the shared properties need. The .moc include
// below is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstListenerTeach)
#include "tst_listenerteach.moc"
