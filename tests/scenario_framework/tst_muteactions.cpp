/*
 * Joins a course as speaker with two listener classrooms, then triggers the mute actions and reads
 * their effect from recordings. Messages to other classrooms come from the event handler, local
 * muting from the engine calls that RtcTestControl logs, and the mute report from the requests the
 * back end received. Both tests rely on the one join made in initTestCase, which needs the
 * application properties and the event handler in place first.
 */
#include "kcclassroomservices.h"
#include "recordingeventhandler.h"

#include "ikcaction.h"
#include "ikcclassroommanager.h"
#include "kcenginefactory.h"
#include "kcscenarioactionsfactory.h"
#include "kcwirehub.h"
#include "rtctestcontrol.h"

#include <QAction>
#include <QJsonArray>
#include <QtTest>

#include <memory>

using kcrtc::RtcTestControl;

namespace {
const QString CourseActionApi = "api/einteract/courseaction";
// The speaker classroom and a course of the back-end stand-in's demo data.
const QString LocalUid = "200101";
const QString CourseId = "5001";

// A speaker classroom's course with two listener classrooms.
QJsonObject course()
{
    // The speaker's own uid is "e_code"; the listeners are in "member". The process id keeps the
    // course numbers of test processes running at the same time apart.
    return QJsonObject{{"sc_id", CourseId},
                       {"sc_course_number", QStringLiteral("mute-%1").arg(QCoreApplication::applicationPid())},
                       {"type", 1},
                       {"e_code", LocalUid},
                       {"member", QJsonArray{QJsonObject{{"r_uid", "200102"}}, QJsonObject{{"r_uid", "200103"}}}}};
}

// "uid muted" for each mute the classroom sent to another classroom, and the local one as the
// engine parameter it sets.
QStringList mutes(const QList<QJsonObject>& sent)
{
    // A message with uid 200102 and isMuteAudio true becomes "200102 1". Messages are listed
    // before engine calls, whatever order they happened in, so a "local" entry comes last.
    QStringList out;
    for (const QJsonObject& message : sent) {
        const QJsonObject property = message.value("property").toObject();
        if (message.value("eventid").toString() == "ID_USER_SWITCH_ROLE" && property.contains("isMuteAudio"))
            out << QStringLiteral("%1 %2").arg(property.value("uid").toInt()).arg(property.value("isMuteAudio").toBool());
    }
    for (const QString& call : RtcTestControl::calls({"setParameters"})) {
        // The parameter is matched as text: "local 1" needs mute_me":true without a space, and
        // anything else gives "local 0".
        if (call.contains("rtc.audio.mute_me"))
            out << QStringLiteral("local %1").arg(call.contains("mute_me\":true"));
    }
    return out;
}
} // namespace

// Muting the lesson's classrooms through the engine's classroom manager, and the mute report.
class TstMuteActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void muteAllThenCancel();
    void muteReportNamesTheUser();

private:
    std::unique_ptr<KcClassroomServices> m_services;
    IKcClassRoomManager* m_classroom = nullptr;
    IKcNetWorkManager* m_network = nullptr;
    RecordingEventHandler m_handler;
    // Declared last and so destroyed first, ahead of the handler and the services.
    QObject m_owner;
};

void TstMuteActions::initTestCase()
{
    m_services = std::make_unique<KcClassroomServices>();
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty("HostAddress", m_services->baseUrl());
    app->setProperty("API_CourseAction", CourseActionApi);
    // The same uid as the course's "e_code", which makes this classroom the speaker of the course
    // it joins.
    app->setProperty("uid", LocalUid);
    app->setProperty("appID", "0123456789abcdef0123456789abcdef");
    m_network = KcWirehub::getInst(nullptr);
    m_classroom = KcEngineFactory::createClassroomManager(nullptr);
    m_classroom->setEventHandler(&m_handler);
    QCOMPARE(m_classroom->joinClassRoomAsSpeaker(course()), 0);
    // Three users: the local 200101 and the listeners 200102 and 200103.
    QCOMPARE(m_classroom->getUsers().size(), 3);
}

void TstMuteActions::cleanupTestCase()
{
    // The handler is detached last, so it is still there while the classroom is being left, and
    // the manager keeps no pointer to a member of this test object afterwards.
    m_classroom->leaveClassRoom();
    m_classroom->clearUsers();
    m_classroom->setEventHandler(nullptr);
}

void TstMuteActions::muteAllThenCancel()
{
    IKcAction* muteAll = KcScenarioActionsFactory::getMuteAllAudioAction("ID_SCENARIO_LISTENER_MUTEALLAUDIO",
                                                                          m_classroom, m_network, &m_owner);
    IKcAction* cancel = KcScenarioActionsFactory::getCancelMuteAllAudioAction(
        "ID_SCENARIO_LISTENER_CANCELMUTEALLAUDIO", m_classroom, m_network, &m_owner);
    QCOMPARE(muteAll->getAction()->text(), QString("ID_SCENARIO_LISTENER_MUTEALLAUDIO"));
    QCOMPARE(cancel->getAction()->text(), QString("ID_SCENARIO_LISTENER_CANCELMUTEALLAUDIO"));
    QSignalSpy muted(muteAll->getObject(), SIGNAL(signalMuteAllAudio()));
    QSignalSpy unmuted(cancel->getObject(), SIGNAL(signalCancelMuteAllAudio()));

    // Joining and the step before leave entries in both recordings; each is emptied so that
    // mutes() sees only what the next trigger causes.
    m_handler.clear();
    RtcTestControl::clearCalls();
    muteAll->triggerAction();
    // No "local" entry here: muting all reaches the listeners and leaves the speaker's own audio
    // alone.
    QCOMPARE(mutes(m_handler.sent()), (QStringList{"200102 1", "200103 1"}));
    QCOMPARE(muted.count(), 1);

    m_handler.clear();
    RtcTestControl::clearCalls();
    cancel->triggerAction();
    // Cancelling is not the mirror image of muting: it also sets the local mute parameter to
    // false, hence the extra "local 0".
    QCOMPARE(mutes(m_handler.sent()), (QStringList{"200102 0", "200103 0", "local 0"}));
    QCOMPARE(unmuted.count(), 1);
}

void TstMuteActions::muteReportNamesTheUser()
{
    IKcAction* report = KcScenarioActionsFactory::getMuteAudioAction("ID_SCENARIO_LISTENER_MUTEAUDIO", m_classroom,
                                                                     m_network, &m_owner);
    QCOMPARE(report->getAction()->text(), QString("ID_SCENARIO_LISTENER_MUTEAUDIO"));
    // The index of the next request, as the list may already hold some from before this test.
    const int first = m_services->receivedRequests().size();
    report->triggerAction(QJsonObject{{"action_type", "7"}, {"uid", "200102"}});

    // The request is sent asynchronously, so its arrival is awaited; a second one that had already
    // arrived would fail the count.
    QTRY_COMPARE(m_services->receivedRequests().size(), first + 1);
    const QJsonObject request = m_services->receivedRequests().at(first);
    QVERIFY(request.value("path").toString().endsWith(CourseActionApi));
    // The course id comes from the joined course, while "action_type" and "uid" of the trigger are
    // passed on as "sa_action_type" and "sa_uid".
    QCOMPARE(request.value("params").toObject(),
             (QJsonObject{{"sa_course_id", CourseId}, {"sa_action_type", "7"}, {"sa_uid", "200102"}}));
}

int runTstMuteActions(int argc, char** argv)
{
    TstMuteActions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_muteactions.moc"
