/*
 * Checks what happens when screens are switched and a course is entered or left, with fake and
 * recording services around the real actions. Classroom wires the services to the actions; a test
 * triggers an action, mostly with a JSON record, and then reads back the recorded switches, joins
 * and requests. The answer to a request, given through the fake requester, decides whether the
 * report is finished or is posted again after a pause. User id, API path and host reach the
 * actions through application properties, so init() sets them before a test builds its Classroom.
 */
#include "fakehttprequester.h"
#include "fakeloginmanager.h"
#include "fakenetworkmanager.h"
#include "recordinguseractionmanager.h"
#include "logcapture.h"
#include "recordingclassroommanager.h"
#include "recordingvideosourcemanager.h"
#include "recordingeventhandler.h"
#include "recordingscenariomanager.h"

#include "kcactionmanager.h"
#include "kcscenarioactionsfactory.h"
#include "ikcaction.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopedPointer>
#include <QtTest>

namespace {
const QString CourseActionApi = "api/einteract/courseaction";
const QString Host = "http://127.0.0.1:9/";
const QString LocalUid = "1001";
const QStringList SwitchIds{"ID_SCENARIO_MAIN", "ID_SCENARIO_SPEAKERPREPARE", "ID_SCENARIO_SPEAKERTEACH",
                            "ID_SCENARIO_LISTENERPREPARE", "ID_SCENARIO_LISTENERTEACH"};

// The third argument is sent as sa_code, and the tests pass the local user id there. What their
// tables call "code" is the second argument, sent as sa_action_type.
QMap<QString, QString> report(const QString& courseId, const QString& type, const QString& code)
{
    return {{"sa_course_id", courseId}, {"sa_action_type", type}, {"sa_code", code}};
}

// Both parameters are JSON values so that a row can choose the JSON type as well as the content:
// course(1) and course("1") differ only in that, and they lead to different results.
QJsonObject course(const QJsonValue& type, const QJsonValue& scId = "42")
{
    return QJsonObject{{"sc_id", scId},
                       {"type", type},
                       {"sc_course_number", "C-2024-7"},
                       {"uid", "2002"},
                       {"e_code", "1001"},
                       {"member", QJsonArray{QJsonObject{{"r_uid", "2002"}, {"e_code", "3"}}}}};
}

// Every service the classroom actions reach, registered as the scenario manager registers them.
struct Classroom
{
    // The two flags leave out the switch actions or the network centre. The enter and leave
    // actions are registered in either case, so a test can trigger them with those services
    // absent.
    explicit Classroom(bool withSwitches = true, bool withNetwork = true)
    {
        actions.reset(new KcActionManager(nullptr, &owner));
        if (withSwitches) {
            for (const QString& id : SwitchIds)
                actions->addAction(KcScenarioActionsFactory::getSwitchScenarioAction(id, &scenarios, &owner));
        }
        IKcNetWorkManager* centre = withNetwork ? &network : nullptr;
        // The action gets the manager itself because it reaches the switch actions through it by
        // id. With withSwitches false such a lookup finds nothing.
        actions->addAction(KcScenarioActionsFactory::getUserEnterClassRoomAction(
            "ID_SCENARIO_USERENTERCLASSROOM", actions.data(), &classroom, centre, &handler, &owner));
        actions->addAction(KcScenarioActionsFactory::getUserLeaveClassRoomAction(
            "ID_SCENARIO_LEAVE_CLASSROOM", actions.data(), &classroom, centre, &owner));
    }

    IKcAction* enter() { return actions->getAction("ID_SCENARIO_USERENTERCLASSROOM"); }
    IKcAction* leave() { return actions->getAction("ID_SCENARIO_LEAVE_CLASSROOM"); }

    // The order of the members matters. owner comes first and is destroyed last, so the scoped
    // pointer at the end deletes the manager before owner deletes the actions. sources stands
    // before classroom, and the requester, the sink and the login before network, because their
    // addresses are passed on when those two are built.
    QObject owner;
    RecordingScenarioManager scenarios;
    RecordingVideoSourceManager sources;
    RecordingClassRoomManager classroom{&sources};
    RecordingEventHandler handler;
    FakeHttpRequester requester;
    RecordingUserActionManager sink;
    FakeLoginManager login;
    FakeNetWorkManager network{&requester, &sink, &login};
    QScopedPointer<KcActionManager> actions;
};

// The limit counts re-posts after the first post, so a limit of 2 allows 3 requests. With a delay
// of 0 a re-post needs no pause but still waits for the event loop, so a test has to let the loop
// run before it counts requests.
void fastRetries(IKcAction* action, int limit)
{
    action->getObject()->setProperty("ReportRetryLimit", limit);
    action->getObject()->setProperty("ReportRetryDelay", 0);
}
} // namespace

// Entering and leaving a course: the screen switch, the joins and the course-action report.
class TstClassroomActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void switchCarriesParameters_data();
    void switchCarriesParameters();
    void enterCourse_data();
    void enterCourse();
    void enterWithoutServicesStillJoins();
    void entryReportEnds_data();
    void entryReportEnds();
    void entryReportRepostedWithinBound();
    void entryReportRepostSpacedAndRestartedByNewEntry();
    void foreignAnswerEndsListening();
    void leaveCourse_data();
    void leaveCourse();
    void leaveReportRepostedWithinBound();
};

void TstClassroomActions::init()
{
    QCoreApplication::instance()->setProperty("uid", LocalUid);
    QCoreApplication::instance()->setProperty("API_CourseAction", CourseActionApi);
    QCoreApplication::instance()->setProperty("HostAddress", Host);
    // No test record has this course number, so enterCourse() can tell that the trigger wrote its
    // own over it.
    QCoreApplication::instance()->setProperty("courseid", "null");
}

void TstClassroomActions::cleanup()
{
    // Setting an invalid QVariant removes a dynamic property, so nothing set for one test is left
    // over after it.
    for (const char* name : {"uid", "API_CourseAction", "HostAddress", "courseid"})
        QCoreApplication::instance()->setProperty(name, QVariant());
}

void TstClassroomActions::switchCarriesParameters_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("withJson");
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QJsonObject>("property");

    const QJsonObject record = course(1);
    QTest::newRow("teaching screen with the course record") << "ID_SCENARIO_SPEAKERTEACH" << true << record << record;
    QTest::newRow("prepare screen is still handed over") << "ID_SCENARIO_LISTENERPREPARE" << true
                                                         << QJsonObject{{"a", 1}} << QJsonObject{{"a", 1}};
    // The message keeps its "property" member even when there is nothing to put in it.
    QTest::newRow("no json sends an empty property") << "ID_SCENARIO_MAIN" << false << QJsonObject() << QJsonObject();
}

void TstClassroomActions::switchCarriesParameters()
{
    QFETCH(QString, id);
    QFETCH(bool, withJson);
    QFETCH(QJsonObject, parameters);
    QFETCH(QJsonObject, property);

    Classroom room;
    IKcAction* action = room.actions->getAction(id);
    QVERIFY(action);
    if (withJson)
        action->triggerAction(parameters);
    else
        action->triggerAction();

    QCOMPARE(room.scenarios.switches().size(), 1);
    // The whole object is compared, so an additional member would fail the test just as a missing
    // one would.
    QCOMPARE(room.scenarios.switches().at(0), (QJsonObject{{"eventid", "ID_SCENARIO_SHOW"},
                                                           {"from", "ID_APP_PLEXROOM"},
                                                           {"scenario", id},
                                                           {"property", property}}));
}

void TstClassroomActions::enterCourse_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("scenario"); // empty: no switch
    QTest::addColumn<QStringList>("joins");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("courseId");

    // The reported action is not the course type: type 1, the speaker, is reported as "2", and
    // type 2, the listener, as "1".
    QTest::newRow("speaker") << course(1) << "ID_SCENARIO_SPEAKERTEACH" << QStringList{"joinClassRoomAsSpeaker"}
                             << "2" << "42";
    QTest::newRow("listener") << course(2) << "ID_SCENARIO_LISTENERTEACH" << QStringList{"joinClassRoom"} << "1"
                              << "42";
    // The type is compared as a number and text is not converted, so "1" is not taken for the
    // speaker. The report is posted all the same, with an empty action type.
    QTest::newRow("type as text neither switches nor joins") << course("1") << "" << QStringList{} << "" << "42";
    QTest::newRow("unknown type") << course(3) << "" << QStringList{} << "" << "42";
    // The id is read as text, and the number 42 reads as empty. The join goes ahead, but the
    // report then names no course.
    QTest::newRow("numeric sc_id reports an empty course id")
        << course(1, 42) << "ID_SCENARIO_SPEAKERTEACH" << QStringList{"joinClassRoomAsSpeaker"} << "2" << "";
}

void TstClassroomActions::enterCourse()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, scenario);
    QFETCH(QStringList, joins);
    QFETCH(QString, code);
    QFETCH(QString, courseId);

    Classroom room;
    IKcAction* enter = room.enter();
    QVERIFY(enter);
    // No event loop runs between the trigger and the checks below, so the switch, the join and the
    // post must all happen inside this call.
    enter->triggerAction(record);

    QCOMPARE(QCoreApplication::instance()->property("courseid").toString(), QString("C-2024-7"));
    if (scenario.isEmpty()) {
        QVERIFY(room.scenarios.switches().isEmpty());
    } else {
        QCOMPARE(room.scenarios.switches().size(), 1);
        QCOMPARE(room.scenarios.switches().at(0), (QJsonObject{{"eventid", "ID_SCENARIO_SHOW"},
                                                               {"from", "ID_APP_PLEXROOM"},
                                                               {"scenario", scenario},
                                                               {"property", record}}));
    }
    QCOMPARE(room.classroom.calls(), joins);
    // Without a join nothing has stored the record, so there is nothing to compare.
    if (!joins.isEmpty())
        QCOMPARE(room.classroom.getClassRoomInfo(), record);
    // The group call is made in the rows without a switch or a join too, and it carries nothing
    // from the record.
    QCOMPARE(room.handler.calls(), QStringList{"joinCourseGroup(0,,0,)"});

    // The switch and the joins are done although the back end has not answered yet.
    QCOMPARE(room.requester.requests().size(), 1);
    const FakeHttpRequester::Request& sent = room.requester.requests().at(0);
    QCOMPARE(sent.params, report(courseId, code, LocalUid));
    QCOMPARE(sent.api, CourseActionApi);
    QCOMPARE(sent.host, Host);
    QCOMPARE(sent.flag, 0);
    // One listener stays connected until an answer arrives. If it were left behind after that, it
    // would react to answers meant for other requests.
    QCOMPARE(room.requester.listeners(), 1);
}

void TstClassroomActions::enterWithoutServicesStillJoins()
{
    // No switch actions registered and no network centre: the joins still happen, nothing is sent.
    Classroom room(false, false);
    room.enter()->triggerAction(course(2));
    QVERIFY(room.scenarios.switches().isEmpty());
    QCOMPARE(room.classroom.calls(), QStringList{"joinClassRoom"});
    QCOMPARE(room.handler.calls(), QStringList{"joinCourseGroup(0,,0,)"});
    QVERIFY(room.requester.requests().isEmpty());
}

void TstClassroomActions::entryReportEnds_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::newRow("success") << QJsonObject{{"success", true}, {"message", "ok"}, {"data", QJsonValue()}};
    // Only an explicit failure leads to a re-post. A reply without the success member ends the
    // report just as a success does.
    QTest::newRow("no success member") << QJsonObject{{"message", "odd"}};
}

void TstClassroomActions::entryReportEnds()
{
    QFETCH(QJsonObject, reply);
    Classroom room;
    fastRetries(room.enter(), 3);
    // Set before the trigger, because the post goes out within it.
    room.requester.answerEveryRequestWith(reply);
    LogCapture log;
    room.enter()->triggerAction(course(1));
    // Runs the event loop until the answer has been handled and the listener is gone, or fails
    // after a timeout.
    QTRY_COMPARE(room.requester.listeners(), 0);
    // Room for a wrongly armed re-post (no pause here) to show itself.
    QTest::qWait(50);
    QCOMPARE(room.requester.requests().size(), 1);
    QVERIFY(!log.contains(QtDebugMsg, "courseaction failure"));
}

void TstClassroomActions::entryReportRepostedWithinBound()
{
    Classroom room;
    IKcAction* enter = room.enter();
    QCOMPARE(enter->getObject()->property("ReportRetryLimit").toInt(), 3); // bounded by default
    fastRetries(enter, 2);
    room.requester.answerEveryRequestWith(QJsonObject{{"success", false}, {"message", "database busy"}});

    LogCapture log;
    enter->triggerAction(course(1));
    // The warning comes after the last failed answer, so the counts checked below are final.
    // Waiting for a number of requests instead could stop before the last answer was handled.
    QTRY_VERIFY(log.contains(QtWarningMsg, "giving up"));

    // The first post and two re-posts, all alike; then the action stops listening.
    QCOMPARE(room.requester.requests().size(), 3);
    for (const auto& sent : room.requester.requests())
        QCOMPARE(sent.params, report("42", "2", LocalUid));
    QCOMPARE(room.requester.listeners(), 0);
    // One line for each of the three failed posts. The path in this text is not the one in
    // CourseActionApi, so a change to that constant does not carry over to this line.
    QCOMPARE(log.count(QtDebugMsg, "api/tandem/courseaction failure database busy"), 3);
    QVERIFY(log.contains(QtWarningMsg, "course 42, action 2) failed 3 times"));
    // The entry itself happened once, before any answer.
    QCOMPARE(room.scenarios.switches().size(), 1);
    QCOMPARE(room.classroom.calls(), QStringList{"joinClassRoomAsSpeaker"});
}

void TstClassroomActions::entryReportRepostSpacedAndRestartedByNewEntry()
{
    Classroom room;
    IKcAction* enter = room.enter();
    enter->getObject()->setProperty("ReportRetryLimit", 1);
    // The long delay keeps the re-post pending for the rest of the test, so a request that appears
    // later cannot be this one coming due.
    enter->getObject()->setProperty("ReportRetryDelay", 60000);
    enter->triggerAction(course(1));
    room.requester.answer(CourseActionApi, QJsonObject{{"success", false}, {"message", "busy"}});
    // The re-post waits for its pause and does not listen meanwhile.
    QCOMPARE(room.requester.requests().size(), 1);
    QCOMPARE(room.requester.listeners(), 0);

    // A new entry drops the pending re-post and posts its own report.
    enter->getObject()->setProperty("ReportRetryDelay", 0);
    // Course 43 as a listener is reported with action "1", while the first entry was course 42
    // with action "2", so the requests of the two entries cannot be mistaken for each other.
    enter->triggerAction(course(2, "43"));
    QCOMPARE(room.requester.requests().size(), 2);
    QCOMPARE(room.requester.requests().at(1).params, report("43", "1", LocalUid));
    room.requester.answer(CourseActionApi, QJsonObject{{"success", false}});
    // The new entry starts with a fresh count. The limit is 1 and the first entry has already used
    // its one re-post; if that still counted, this failure would be final and no third request
    // would come.
    QTRY_COMPARE(room.requester.requests().size(), 3);
    QCOMPARE(room.requester.requests().at(2).params, report("43", "1", LocalUid));
}

void TstClassroomActions::foreignAnswerEndsListening()
{
    Classroom room;
    room.enter()->triggerAction(course(2));
    QCOMPARE(room.requester.listeners(), 1);
    // The first answer of any API ends the listening. It reports a failure here, but as it belongs
    // to another API it does not lead to a re-post.
    room.requester.answer("api/user/userinfo", QJsonObject{{"success", false}});
    QCOMPARE(room.requester.listeners(), 0);
    // A later answer of the report itself is no longer heard.
    room.requester.answer(CourseActionApi, QJsonObject{{"success", false}});
    QCOMPARE(room.requester.requests().size(), 1);
}

void TstClassroomActions::leaveCourse_data()
{
    QTest::addColumn<int>("courseType");
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QJsonObject>("wayBack");
    QTest::addColumn<QString>("code"); // empty: no report

    const QJsonObject over{{"kickoff", false}, {"isSpeakerClassOver", true}, {"sc_id", "42"}};
    const QJsonObject early{{"kickoff", false}, {"isSpeakerClassOver", false}, {"sc_id", "42"}};
    const QJsonObject kicked{{"kickoff", true}, {"isSpeakerClassOver", false}, {"sc_id", "42"}};
    const QJsonObject nothing{{"kickoff", false}, {"isSpeakerClassOver", false}, {"sc_id", ""}};

    // A speaker is reported only when the class is over, as action "3". Leaving early still leads
    // to the home screen but posts nothing. A listener is reported as "4" whatever the two flags
    // say.
    QTest::newRow("speaker, class over") << 1 << over << over << "3";
    QTest::newRow("speaker leaves early: no report") << 1 << early << early << "";
    QTest::newRow("listener") << 2 << early << early << "4";
    QTest::newRow("listener after class over") << 2 << over << over << "4";
    QTest::newRow("listener kicked off") << 2 << kicked << kicked << "4";
    QTest::newRow("missing members read as false and empty") << 2 << QJsonObject() << nothing << "4";
    // The message home is built from three members read one by one, not copied from the trigger,
    // so "reason" is dropped and the two missing members get their defaults.
    QTest::newRow("extra members are not carried home")
        << 2 << QJsonObject{{"kickoff", true}, {"reason", "x"}} << QJsonObject{{"kickoff", true}, {"isSpeakerClassOver", false}, {"sc_id", ""}}
        << "4";
}

void TstClassroomActions::leaveCourse()
{
    QFETCH(int, courseType);
    QFETCH(QJsonObject, parameters);
    QFETCH(QJsonObject, wayBack);
    QFETCH(QString, code);

    Classroom room;
    // Puts the record in place as a join would, without an entry in calls(). Its id 77 differs
    // from the 42 in the rows, so a report that took its id from the trigger would be noticed.
    room.classroom.setCourse(course(courseType, "77"));
    room.leave()->triggerAction(parameters);

    QCOMPARE(room.classroom.calls(), QStringList{"leaveClassRoom"});
    QCOMPARE(room.scenarios.switches().size(), 1);
    QCOMPARE(room.scenarios.switches().at(0), (QJsonObject{{"eventid", "ID_SCENARIO_SHOW"},
                                                           {"from", "ID_APP_PLEXROOM"},
                                                           {"scenario", "ID_SCENARIO_MAIN"},
                                                           {"property", wayBack}}));
    if (code.isEmpty()) {
        QVERIFY(room.requester.requests().isEmpty());
        // Where nothing is posted there must be no listener either, as no answer would come to end
        // it.
        QCOMPARE(room.requester.listeners(), 0);
        return;
    }
    // The report names the course of the last join, not the trigger's "sc_id".
    QCOMPARE(room.requester.requests().size(), 1);
    const FakeHttpRequester::Request& sent = room.requester.requests().at(0);
    QCOMPARE(sent.params, report("77", code, LocalUid));
    QCOMPARE(sent.api, CourseActionApi);
    QCOMPARE(sent.host, Host);
    QCOMPARE(sent.flag, 0);

    // The capture starts only after the trigger, so the line looked for below must come from
    // handling the answer.
    LogCapture log;
    room.requester.answer(CourseActionApi, QJsonObject{{"success", true}});
    QCOMPARE(room.requester.listeners(), 0);
    QVERIFY(log.contains(QtDebugMsg, "***********************classover***********"));
}

void TstClassroomActions::leaveReportRepostedWithinBound()
{
    Classroom room;
    room.classroom.setCourse(course(2, "77"));
    IKcAction* leave = room.leave();
    fastRetries(leave, 1);
    room.requester.answerEveryRequestWith(QJsonObject{{"success", false}, {"message", "down"}});

    LogCapture log;
    leave->triggerAction(QJsonObject{{"sc_id", "77"}});
    // A limit of 1 allows the first post and one re-post, which makes 2 failures. Course type 2 is
    // a listener, hence action 4.
    QTRY_VERIFY(log.contains(QtWarningMsg, "course 77, action 4) failed 2 times; giving up"));
    QCOMPARE(room.requester.requests().size(), 2);
    QCOMPARE(room.requester.requests().at(1).params, report("77", "4", LocalUid));
    QCOMPARE(room.requester.listeners(), 0);
    // The home screen was shown once, right away.
    QCOMPARE(room.scenarios.switches().size(), 1);
}

#include "tst_classroomactions.moc"

int runTstClassroomActions(int argc, char** argv)
{
    TstClassroomActions test;
    return QTest::qExec(&test, argc, argv);
}
