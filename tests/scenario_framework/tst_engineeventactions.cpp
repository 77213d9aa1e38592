// The engine-event actions with the real network centre against the back-end stand-in and the
// real classroom manager: users joining (known, looked up, several at once, beside other callers
// of the shared requester, from another thread), the message dispatcher, leaves, interactions,
// the volume report, and the action parameters written from other threads.
#include "kcclassroomservices.h"
#include "kctestroots.h"
#include "recordingclassroommanager.h"

#include <ikcaction.h>
#include <ikcclassroommanager.h>
#include <ikcdevicemanger.h>
#include <ikcuser.h>
#include <kcactionmanager.h>
#include <kcbasecustomaction.h>
#include <kcengineeventactionsfactory.h>
#include <kcenginefactory.h>
#include <kcnetworkmanager.h>
#include <kcuser.h>

#include <QAtomicInt>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QScopedPointer>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Serves twice: as the API_UserInfo property set in initTestCase() and as the path by which
// userInfoRequests() finds the lookups.
const QString UserInfoApi = "api/user/userinfo";
const QString CourseActionApi = "api/einteract/courseaction";
const char AppId[] = "0123456789abcdef0123456789abcdef";

// The members of top end up beside "property", not inside it, and the three fixed keys replace any
// of the same name. message({{"uid", 7}}, {{"type", "ID_USER_STROKE"}}) therefore has its type at
// the top level and its uid one level down.
QJsonObject message(const QJsonObject& property, const QJsonObject& top = QJsonObject())
{
    QJsonObject info = top;
    info.insert("from", "ID_APP_PLEXROOM");
    info.insert("platform", "windows");
    info.insert("property", property);
    return info;
}

// QJsonValue has no constructor for unsigned integers, so passing the uid directly would be
// ambiguous; a double holds each 32-bit value exactly.
QJsonObject userEvent(quint32 uid, const QJsonObject& more = QJsonObject())
{
    QJsonObject property = more;
    property.insert("uid", double(uid));
    return message(property);
}

// The record expected when the back end refuses a lookup: the uid doubles as the mobile number,
// and the names are fixed placeholders.
QJsonObject refusalRecord(const QString& uid)
{
    return {{"uid", uid}, {"mobile", uid}, {"realname", "phoneUser"}, {"defaultSchoolName", "phoneUserSchool"},
            {"isActive", true}};
}

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order they were
// filled in. The tests rely on this to compare and sort records as strings.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Keeps the volumes reported to the device manager.
class RecordingDeviceManager : public QObject, public IKcDeviceManger
{
    Q_OBJECT

public:
    IKcDeviceAudioinput* getAudioinput() override { return nullptr; }
    IKcDevicePlayout* getPlayout() override { return nullptr; }
    IKcDeviceCamera* getCamera() override { return nullptr; }
    QObject* getObject() override { return this; }
    void notifyVolume(const int& value) override { volumes.append(value); }
    void signalOnVideoDeviceStateChanged(QString, int, int) override {}
    void notifyAudioDeviceStateChanged(const QString&, const int&, const int&) override {}
    void signalOnSwitchVideoSouceScenario(QString, QString, int, bool) override {}
    void muteAllRemoteAudio(const bool&) override {}
    void muteAllRemoteVideo(const bool&) override {}

    // A list rather than the last value, so that a volume reported twice, or not at all, shows up.
    QList<int> volumes;
};

// An action registered under an id the dispatcher runs; keeps the messages it is run with.
class RecordingAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    RecordingAction(const QString& id, QStringList* log)
        : KcBaseCustomAction(nullptr)
        , m_log(log)
    {
        setID(id);
    }
    // The two overloads write different text, "ID({...})" and "ID()", so the log shows whether the
    // message was passed on. The two-argument arg() fills both places in one pass, so a percent
    // sign in the JSON is not taken for a placeholder.
    void triggerAction(const QJsonObject& info) override { m_log->append(QStringLiteral("%1(%2)").arg(id(), compact(info))); }
    void triggerAction() override { m_log->append(id() + QStringLiteral("()")); }

private:
    // Not owned; the list has to outlive the action.
    QStringList* m_log;
};

// Notes what an action emits, with its arguments, and the thread it emits on.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Every signal the object's class declares itself (not those of its bases).
    void watch(QObject* object)
    {
        // The meta-object of the object's real class, so the factory's actions can be watched
        // without knowing their C++ type.
        const QMetaObject* meta = object->metaObject();
        const QMetaMethod note = staticMetaObject.method(staticMetaObject.indexOfSlot("note()"));
        // methodOffset() is the index of the first method the class adds itself, which is what
        // leaves the inherited signals out.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // The hand-over to the GUI thread is how the work gets there, not the work.
            if (method.methodType() != QMetaMethod::Signal || method.name() == "signalThreadTriggerer")
                continue;
            // The "2" is the prefix the SIGNAL() macro puts before a signature; the string form of
            // QSignalSpy expects it.
            spies.push_back(std::make_unique<QSignalSpy>(object, ("2" + method.methodSignature()).constData()));
            // A direct connection runs note() on the emitting thread. A queued one would run it on
            // the log's own thread, and thread() would then report that thread whatever the action
            // did.
            connect(object, method, this, note, Qt::DirectConnection);
        }
    }

    // "name(arg,arg)" for each emission, signal by signal; a JSON argument equal to sent reads "message".
    QStringList emitted(const QJsonObject& sent) const
    {
        // The list follows the order in which the signals are declared, not the order in time;
        // only repeats of one signal keep their sequence.
        QStringList list;
        for (const auto& spy : spies) {
            for (const QList<QVariant>& arguments : *spy) {
                QStringList texts;
                for (const QVariant& argument : arguments) {
                    // QVariant::toString() gives nothing useful for a JSON object, so those are
                    // written out by hand. Other arguments convert directly: 7 and true give
                    // "7,true".
                    if (argument.userType() == QMetaType::QJsonObject)
                        texts << (argument.toJsonObject() == sent ? QStringLiteral("message") : compact(argument.toJsonObject()));
                    else
                        texts << argument.toString();
                }
                // The spy holds the full signature, such as "name(type,type)"; the part before the
                // bracket is the signal's name.
                list << QStringLiteral("%1(%2)").arg(QString::fromLatin1(spy->signal().mid(0, spy->signal().indexOf('('))),
                                                     texts.join(','));
            }
        }
        return list;
    }

    // Null until a watched signal has been emitted, so a test can poll it. After several emissions
    // it is the thread of the latest one.
    QThread* thread() const { return m_thread.loadAcquire(); }

    std::vector<std::unique_ptr<QSignalSpy>> spies;

public slots:
    // Can run on a different thread from the one calling thread(), hence the atomic pointer with
    // its release here and acquire there.
    void note() { m_thread.storeRelease(QThread::currentThread()); }

private:
    QAtomicPointer<QThread> m_thread;
};

// Notes the leave signals with the user's uid and status at the moment they are emitted.
class LeaveLog : public QObject
{
    Q_OBJECT

public:
    QStringList events;

public slots:
    void note(IKcUser* user)
    {
        // The status is read during the emission, not afterwards, so the text shows whether the
        // action changed it before or after signalling.
        events << QStringLiteral("%1(%2) at status %3")
                          .arg(QString::fromLatin1(senderSignalName()))
                          .arg(user->getUid())
                          .arg(int(user->getStatus()));
    }

private:
    // sender() and senderSignalIndex() are valid only while a slot called by a signal is running,
    // so this may be called from note() alone.
    QByteArray senderSignalName() const { return sender()->metaObject()->method(senderSignalIndex()).name(); }
};

// Blocks the calling thread until the work is done. While it waits no events are processed there,
// so anything the work queues to that thread runs only once the test spins its event loop again.
void runOnThread(const std::function<void()>& work)
{
    QScopedPointer<QThread> thread(QThread::create(work));
    thread->start();
    QVERIFY(thread->wait(10000));
}

} // namespace

// The back end, the network centre and the real classroom manager are created once and shared by
// the tests, so requests and users pile up. The lookup tests therefore use a uid of their own in
// each row, and the tests that count added users each build a fresh RecordingClassRoomManager.
class TstEngineEventActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fixedIds_data();
    void fixedIds();
    void joinKnownUser_data();
    void joinKnownUser();
    void joinUnknownUser_data();
    void joinUnknownUser();
    void joinLookupsOverlap_data();
    void joinLookupsOverlap();
    void workRunsOnGuiThread_data();
    void workRunsOnGuiThread();
    void dispatcher_data();
    void dispatcher();
    void leave_data();
    void leave();
    void beginInteraction();
    void deviceVolume_data();
    void deviceVolume();
    void propertyInfoWrittenFromThreads_data();
    void propertyInfoWrittenFromThreads();

private:
    IKcHttpRequester* requester() const { return m_network->getHttpRequester(); }
    // The user-info requests the back end received for uid, oldest first.
    QList<QJsonObject> userInfoRequests(quint32 uid) const;

    KcTestRoots m_roots;
    std::unique_ptr<KcClassroomServices> m_services;
    // Deleted by hand in cleanupTestCase(), ahead of the back end it talks to.
    KcNetWorkManager* m_network = nullptr;
    IKcClassRoomManager* m_classroom = nullptr;
};

// The back end is started before its address is read into HostAddress, and the application
// properties are in place before the network centre and the classroom manager are created.
void TstEngineEventActions::initTestCase()
{
    QVERIFY(m_roots.isValid());
    m_services = std::make_unique<KcClassroomServices>();
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
    QCoreApplication::instance()->setProperty("HostAddress", m_services->baseUrl());
    QCoreApplication::instance()->setProperty("API_UserInfo", UserInfoApi);
    QCoreApplication::instance()->setProperty("appID", QString::fromLatin1(AppId));
    m_network = new KcNetWorkManager;
    m_classroom = KcEngineFactory::createClassroomManager(nullptr);
    QVERIFY(m_classroom);
}

// The order matters: the network centre goes first, so that no requester is left talking to a back
// end that has stopped.
void TstEngineEventActions::cleanupTestCase()
{
    delete m_network;
    m_services.reset();
}

QList<QJsonObject> TstEngineEventActions::userInfoRequests(quint32 uid) const
{
    QList<QJsonObject> requests;
    for (const QJsonObject& request : m_services->receivedRequests()) {
        // toString() yields an empty string for a JSON number, so only a uid sent as text is
        // counted. endsWith() accepts whatever the recorded path has in front of the API name.
        if (request.value("path").toString().endsWith(UserInfoApi)
            && request.value("params").toObject().value("uid").toString() == QString::number(uid))
            requests.append(request);
    }
    return requests;
}

void TstEngineEventActions::fixedIds_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("passed");
    QTest::addColumn<QString>("registered");

    // Join and hand-up are registered under an id other than the one passed in, the dispatcher
    // takes none at all, and the last three keep theirs. Callers that look an action up need the
    // third column.
    QTest::newRow("join") << "join" << "ID_SCENARIO_USER_JOIN" << "ID_SCENARIO_USERJOIN";
    QTest::newRow("hand-up") << "handup" << "ID_SCENARIO_USER_HANDUP" << "ID_SCENARIO_MESSAGE";
    QTest::newRow("message dispatcher") << "dispatcher" << QString() << "ID_SDKCALLBACK_RECEVIEMSG";
    QTest::newRow("leave") << "leave" << "ID_SCENARIO_USER_LEAVE" << "ID_SCENARIO_USER_LEAVE";
    QTest::newRow("begin interaction")
            << "interaction" << "ID_SCENARIO_USER_BEGININTERACTIVE" << "ID_SCENARIO_USER_BEGININTERACTIVE";
    QTest::newRow("device volume") << "volume" << "ID_SCENARIO_DEVICE_VOLUME" << "ID_SCENARIO_DEVICE_VOLUME";
}

void TstEngineEventActions::fixedIds()
{
    QFETCH(QString, getter);
    QFETCH(QString, passed);
    QFETCH(QString, registered);

    RecordingClassRoomManager classroom;
    RecordingDeviceManager devices;
    KcActionManager actions(nullptr, nullptr);
    IKcAction* action = nullptr;
    if (getter == "join")
        action = KcEngineEventActionsFactory::getEventUserJoinAction(passed, &classroom, m_network);
    else if (getter == "handup")
        action = KcEngineEventActionsFactory::getEventUserHandupAction(passed, &classroom);
    else if (getter == "dispatcher")
        action = KcEngineEventActionsFactory::getEventRecevieMsgAction(&classroom, &actions);
    else if (getter == "leave")
        action = KcEngineEventActionsFactory::getEventUserLeaveAction(passed, &classroom);
    else if (getter == "interaction")
        action = KcEngineEventActionsFactory::getEventUserBeginInteractiveAction(passed, &classroom);
    else
        action = KcEngineEventActionsFactory::getEventDeviceVolumeAction(passed, &devices);
    // IKcAction is only the interface; the object is deleted through the QObject it returns. The
    // other tests own their actions in the same way.
    QScopedPointer<QObject> owner(action->getObject());

    actions.addAction(action);
    QCOMPARE(actions.getAction(registered), action);
    // Where the two ids differ, the passed one must find nothing. For the dispatcher this checks
    // the empty id.
    if (passed != registered)
        QVERIFY(!actions.getAction(passed));
}

void TstEngineEventActions::joinKnownUser_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("added");

    // A user who is already active is not added again; one who went offline or left is.
    QTest::newRow("present") << int(UserStatusActive) << false;
    QTest::newRow("offline") << int(UserStatusOffline) << true;
    QTest::newRow("left") << int(UserStatusLeft) << true;
}

void TstEngineEventActions::joinKnownUser()
{
    QFETCH(int, status);
    QFETCH(bool, added);

    RecordingClassRoomManager classroom;
    KcUser user(QJsonObject{{"uid", "4001"}, {"realname", "Known"}}, 1, true, false, &classroom);
    user.setStatus(UserStatus(status));
    // Makes the manager find the user under 4001, which is what sets this test apart from
    // joinUnknownUser().
    classroom.putUser(4001, &user);
    QScopedPointer<QObject> join(
            KcEngineEventActionsFactory::getEventUserJoinAction(QString(), &classroom, m_network)->getObject());

    qobject_cast<IKcAction*>(join.data())->triggerAction(userEvent(4001));

    const QList<RecordingClassRoomManager::AddedUser> calls = classroom.added();
    // Checked right after the trigger with no waiting, so a known user has to be added within the
    // call itself, not after an answer from the back end.
    QCOMPARE(calls.size(), added ? 1 : 0);
    if (added) {
        // The record holds just the uid, as text although the event carried it as a number; no
        // name is passed along.
        QCOMPARE(calls.first().record, (QJsonObject{{"uid", "4001"}}));
        QVERIFY(calls.first().present);
        QVERIFY(!calls.first().isLocal);
    }
}

void TstEngineEventActions::joinUnknownUser_data()
{
    QTest::addColumn<uint>("uid");
    // The back end's answer in place of its own; empty for its own.
    QTest::addColumn<QJsonObject>("answer");
    // Empty when no user is to be added.
    QTest::addColumn<QJsonObject>("record");

    // The back end knows this uid. The record takes five members from its data and adds isActive.
    QTest::newRow("record from data")
            << 200101u << QJsonObject()
            << QJsonObject{{"uid", "200101"}, {"defaultSchoolName", "Varon Demo School"},
                           {"defaultClassRoomName", "Speaker Classroom 1"}, {"realname", "Lin Wei"},
                           {"mobile", "13800000101"}, {"isActive", true}};
    // A numeric uid is turned into text, and members missing from the data come through as JSON
    // null, not as empty strings.
    QTest::newRow("data uid as a number, members missing")
            << 3101u << QJsonObject{{"success", true}, {"data", QJsonObject{{"uid", 3101}, {"realname", "Row"}}}}
            << QJsonObject{{"uid", "3101"}, {"defaultSchoolName", QJsonValue()}, {"defaultClassRoomName", QJsonValue()},
                           {"realname", "Row"}, {"mobile", QJsonValue()}, {"isActive", true}};
    // Empty data is a case of its own: the uid becomes "phoneUser" and the other members are empty
    // strings, where the row above has nulls.
    QTest::newRow("empty data") << 3102u << QJsonObject{{"success", true}, {"data", QJsonObject()}}
                                << QJsonObject{{"uid", "phoneUser"}, {"defaultSchoolName", ""},
                                               {"defaultClassRoomName", ""}, {"realname", ""}, {"mobile", ""},
                                               {"isActive", true}};
    // The back end refuses this uid by itself; the user is still added, with the placeholder
    // record.
    QTest::newRow("refusal") << 3103u << QJsonObject() << refusalRecord("3103");
    QTest::newRow("refusal, erruid as a number")
            << 3104u << QJsonObject{{"success", false}, {"erruid", 3104}} << refusalRecord("3104");
    // From here on the answers are unusable and no user may be added. This one lacks "success", so
    // it counts as neither a result nor a refusal, despite a proper uid in its data.
    QTest::newRow("no success") << 3105u << QJsonObject{{"data", QJsonObject{{"uid", "3105"}}}} << QJsonObject();
    // The string "true" is not taken as a bool, even with both a usable erruid and usable data
    // beside it.
    QTest::newRow("success not a bool")
            << 3106u << QJsonObject{{"success", "true"}, {"erruid", 3106}, {"data", QJsonObject{{"uid", "3106"}}}}
            << QJsonObject();
    // The third character is the letter O, not a zero.
    QTest::newRow("data uid not decimal")
            << 3107u << QJsonObject{{"success", true}, {"data", QJsonObject{{"uid", "31O7"}}}} << QJsonObject();
    QTest::newRow("data uid a fraction")
            << 3108u << QJsonObject{{"success", true}, {"data", QJsonObject{{"uid", 3108.5}}}} << QJsonObject();
    QTest::newRow("erruid negative") << 3109u << QJsonObject{{"success", false}, {"erruid", -3109}} << QJsonObject();
    // 4294967296 is 2^32, one more than a quint32 can hold; cut down to 32 bits it would turn into
    // uid 0.
    QTest::newRow("erruid beyond 32 bits")
            << 3110u << QJsonObject{{"success", false}, {"erruid", 4294967296.0}} << QJsonObject();
    QTest::newRow("erruid missing") << 3111u << QJsonObject{{"success", false}, {"message", "busy"}} << QJsonObject();
}

void TstEngineEventActions::joinUnknownUser()
{
    QFETCH(uint, uid);
    QFETCH(QJsonObject, answer);
    QFETCH(QJsonObject, record);

    RecordingClassRoomManager classroom;
    QScopedPointer<QObject> join(
            KcEngineEventActionsFactory::getEventUserJoinAction(QString(), &classroom, m_network)->getObject());
    // An empty answer leaves the back end to reply by itself.
    if (!answer.isEmpty())
        QVERIFY2(m_services->armReply(UserInfoApi, answer), qPrintable(m_services->errorString()));
    // Counted beforehand because the back end keeps its requests across rows; only the difference
    // of one belongs to this trigger.
    const int asked = userInfoRequests(uid).size();
    // Has to exist before the trigger, or an answer could go by unseen.
    QSignalSpy answers(requester()->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));

    qobject_cast<IKcAction*>(join.data())->triggerAction(userEvent(uid));
    QVERIFY(answers.wait(10000));
    const QList<QJsonObject> requests = userInfoRequests(uid);
    QCOMPARE(requests.size(), asked + 1);
    QCOMPARE(requests.last().value("method").toString(), QStringLiteral("GET"));
    // The whole parameter object is compared, so the lookup sends the uid as text and nothing
    // else.
    QCOMPARE(requests.last().value("params").toObject(), (QJsonObject{{"uid", QString::number(uid)}}));

    // Another caller's lookup of the same uid: the action's lookup is over and takes no second answer.
    requester()->sendRequestEx({{"uid", QString::number(uid)}}, UserInfoApi, m_services->baseUrl(), 0);
    QVERIFY(answers.wait(10000));

    const QList<RecordingClassRoomManager::AddedUser> calls = classroom.added();
    // Counted after both answers, so a record made from the second one as well would give 2.
    QCOMPARE(calls.size(), record.isEmpty() ? 0 : 1);
    if (!record.isEmpty()) {
        QCOMPARE(calls.first().record, record);
        QVERIFY(calls.first().present);
        QVERIFY(!calls.first().isLocal);
    }
}

void TstEngineEventActions::joinLookupsOverlap_data()
{
    QTest::addColumn<bool>("courseActionBetween");

    QTest::newRow("two lookups") << false;
    QTest::newRow("a course-action answer between") << true;
}

void TstEngineEventActions::joinLookupsOverlap()
{
    QFETCH(bool, courseActionBetween);

    RecordingClassRoomManager classroom;
    QScopedPointer<QObject> join(
            KcEngineEventActionsFactory::getEventUserJoinAction(QString(), &classroom, m_network)->getObject());
    auto* action = qobject_cast<IKcAction*>(join.data());
    // The rows use separate pairs, 3201 and 3202 or 3211 and 3212, so neither asks for a uid the
    // other has already looked up.
    const quint32 first = courseActionBetween ? 3211 : 3201;
    const quint32 second = first + 1;
    // Holding the user-info answers back keeps both lookups open at once. In the second row it
    // also lets the course-action answer, though requested last, arrive first.
    QVERIFY2(m_services->armFault(UserInfoApi, "delay", 2, 800), qPrintable(m_services->errorString()));
    QSignalSpy answers(requester()->getObject(), SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));

    action->triggerAction(userEvent(first));
    action->triggerAction(userEvent(second));
    if (courseActionBetween) {
        requester()->sendRequest({{"sa_course_id", "5001"}, {"sa_action_type", "1"}, {"sa_code", "200102"}},
                                 CourseActionApi, m_services->baseUrl(), 0);
    }
    // One answer for each request: two lookups, plus the course-action call in the second row.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), courseActionBetween ? 3 : 2, 10000);
    // The first argument of the signal is the API name. This makes sure the foreign answer really
    // came while both lookups were pending, without which the row would prove nothing.
    if (courseActionBetween)
        QCOMPARE(answers.first().first().toString(), CourseActionApi);

    QStringList added;
    for (const RecordingClassRoomManager::AddedUser& user : classroom.added())
        added << compact(user.record);
    // The two answers may arrive in either order. The records differ only in their uid and mobile,
    // so sorting their text puts first before second, as in the expected list.
    added.sort();
    QCOMPARE(added, (QStringList{compact(refusalRecord(QString::number(first))),
                                 compact(refusalRecord(QString::number(second)))}));
}

void TstEngineEventActions::workRunsOnGuiThread_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("join") << "join";
    QTest::newRow("message dispatcher") << "dispatcher";
}

void TstEngineEventActions::workRunsOnGuiThread()
{
    QFETCH(QString, action);

    IKcAction* triggered = nullptr;
    QJsonObject info;
    SignalLog log;
    if (action == "join") {
        // A classroom that left earlier comes back: the manager announces the user again.
        const quint32 uid = 4101;
        // Added as not present, so the uid is already known to the manager when the join comes in.
        m_classroom->addUser(QJsonObject{{"uid", QString::number(uid)}}, false, false);
        triggered = KcEngineEventActionsFactory::getEventUserJoinAction(QString(), m_classroom, m_network);
        info = userEvent(uid);
        // Connected after the addUser() call above, so only an announcement caused by the action
        // is noted.
        connect(m_classroom->getObject(), SIGNAL(signalUserJoined(IKcUser*)), &log, SLOT(note()),
                Qt::DirectConnection);
    } else {
        // Class-over is answered with a signal alone, so the dispatcher needs no action manager
        // here.
        triggered = KcEngineEventActionsFactory::getEventRecevieMsgAction(m_classroom, nullptr);
        info = message({{"type", "ID_USER_CLASSOVER"}});
        log.watch(triggered->getObject());
    }
    QScopedPointer<QObject> owner(triggered->getObject());

    runOnThread([triggered, info] { triggered->triggerAction(info); });
    // The GUI thread was blocked in runOnThread(); work handed over to it runs in the event loop
    // that this macro spins.
    QTRY_VERIFY(log.thread());
    QCOMPARE(log.thread(), QCoreApplication::instance()->thread());
}

void TstEngineEventActions::dispatcher_data()
{
    QTest::addColumn<QJsonObject>("info");
    // What the dispatcher emitted, signal by signal, and the registered actions it ran.
    QTest::addColumn<QStringList>("expected");

    // type and uid are inserted last and so win over the same keys in more; each message made here
    // has uid 7.
    auto kind = [](const QString& type, const QJsonObject& more = QJsonObject()) {
        QJsonObject property = more;
        property.insert("type", type);
        property.insert("uid", 7);
        return message(property);
    };

    QTest::newRow("hand-up") << kind("ID_USER_HANDUP", {{"isHandup", true}}) << QStringList{"onRecevieHandupMsg(7,true)"};
    // A missing flag is read as false and the signal is still emitted.
    QTest::newRow("hand-up without its flag") << kind("ID_USER_HANDUP") << QStringList{"onRecevieHandupMsg(7,false)"};
    // One row per flag set alone, so that each flag is seen in its own place.
    auto oneFlagRows = [&kind](const QString& type, const QString& signal, const QStringList& flags) {
        // Row i sets flag i alone. With isMuteAudio, the second of three, the expected text is
        // "onRecevieSetRoleMsg(7,false,true,false)"; two arguments swapped in the action would
        // move the "true".
        for (int i = 0; i < flags.size(); ++i) {
            QStringList arguments{"7"};
            for (int j = 0; j < flags.size(); ++j)
                arguments << (i == j ? "true" : "false");
            QTest::addRow("%s, %s", qPrintable(type), qPrintable(flags[i]))
                    << kind(type, {{flags[i], true}}) << QStringList{signal + "(" + arguments.join(',') + ")"};
        }
    };
    oneFlagRows("ID_USER_SWITCH_ROLE", "onRecevieSetRoleMsg", {"isBroadcaster", "isMuteAudio", "isMuteVideo"});
    oneFlagRows("ID_USER_INTERACTIVE", "onRecevieInteractiveMsg",
                {"isBegin", "isBroadcaster", "isMuteAudio", "isMuteVideo"});
    QTest::newRow("class over") << kind("ID_USER_CLASSOVER") << QStringList{"onRecevieClassOverMsg()"};
    QTest::newRow("canvas opened") << kind("ID_USER_START_NET_CANVAS") << QStringList{"onOpenNetCanvas(message)"};
    QTest::newRow("canvas closed") << kind("ID_USER_STOP_NET_CANVAS") << QStringList{"onCloseNetCanvas(message)"};
    QTest::newRow("stroke by kind") << kind("ID_USER_STROKE") << QStringList{"onNetCanvasNewStroke(message)"};
    QTest::newRow("stroke by top-level type")
            << message({{"uid", 7}}, {{"type", "ID_USER_STROKE"}}) << QStringList{"onNetCanvasNewStroke(message)"};
    // The type in the property and the one at the top level are acted on independently, so a
    // message with both draws the stroke signal twice.
    QTest::newRow("stroke by both")
            << message({{"type", "ID_USER_STROKE"}}, {{"type", "ID_USER_STROKE"}})
            << QStringList{"onNetCanvasNewStroke(message)", "onNetCanvasNewStroke(message)"};
    // For joins and leaves the dispatcher emits nothing of its own; it runs the registered action
    // with the whole message, not just its property.
    const QJsonObject joined = kind("ID_USER_JOINSUCESS");
    QTest::newRow("joined runs the join action") << joined << QStringList{"ID_SCENARIO_USERJOIN(" + compact(joined) + ")"};
    const QJsonObject leaved = kind("ID_USER_LEAVED");
    QTest::newRow("left runs the leave action") << leaved << QStringList{"ID_SCENARIO_USER_LEAVE(" + compact(leaved) + ")"};
    // Kinds are matched with regard to case: the lower-case spelling of a known kind does nothing.
    QTest::newRow("unknown kind") << kind("id_user_handup") << QStringList();
}

void TstEngineEventActions::dispatcher()
{
    QFETCH(QJsonObject, info);
    QFETCH(QStringList, expected);

    QStringList ran;
    KcActionManager actions(nullptr, nullptr);
    // Stands in for the real join action under the id the dispatcher looks up, so only the
    // hand-over is tested.
    RecordingAction join("ID_SCENARIO_USERJOIN", &ran);
    RecordingAction leave("ID_SCENARIO_USER_LEAVE", &ran);
    actions.addAction(&join);
    actions.addAction(&leave);
    QScopedPointer<QObject> dispatcher(KcEngineEventActionsFactory::getEventRecevieMsgAction(m_classroom, &actions)->getObject());
    SignalLog log;
    log.watch(dispatcher.data());

    qobject_cast<IKcAction*>(dispatcher.data())->triggerAction(info);
    // Both lists are compared in full and at once, so an extra signal or action fails the row, and
    // on the GUI thread the work must be over when triggerAction() returns. Signals come before
    // actions here whatever their order in time.
    QCOMPARE(log.emitted(info) + ran, expected);
}

void TstEngineEventActions::leave_data()
{
    QTest::addColumn<bool>("withMessage"); // triggerAction(json), else triggerAction() with the message held
    QTest::addColumn<uint>("uid");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("status");

    // Given a message, the action only signals: the status reads 0 during the emission and
    // afterwards. Reason 0 picks the leave signal and reason 1 the offline one.
    QTest::newRow("message, left") << true << 4201u << 0 << QStringList{"signalOnUserLeave(4201) at status 0"} << 0;
    QTest::newRow("message, offline") << true << 4201u << 1 << QStringList{"signalOnUserOffLine(4201) at status 0"} << 0;
    QTest::newRow("message, other reason") << true << 4201u << 2 << QStringList() << 0;
    // Run on the message it holds, the action sets the status before signalling, so listeners
    // already see 2 for a user who left and 1 for one who went offline.
    QTest::newRow("held, left") << false << 4201u << 0 << QStringList{"signalOnUserLeave(4201) at status 2"} << 2;
    QTest::newRow("held, offline") << false << 4201u << 1 << QStringList{"signalOnUserOffLine(4201) at status 1"} << 1;
    // A reason other than 0 or 1 neither signals nor touches the status, in both forms.
    QTest::newRow("held, other reason") << false << 4201u << 2 << QStringList() << 0;
    // 4299 was never added; the user checked is still 4201, who must stay as he was.
    QTest::newRow("held, no such user") << false << 4299u << 0 << QStringList() << 0;
}

void TstEngineEventActions::leave()
{
    QFETCH(bool, withMessage);
    QFETCH(uint, uid);
    QFETCH(int, reason);
    QFETCH(QStringList, expected);
    QFETCH(int, status);

    // The manager is shared, so an earlier row may have left 4201 as gone or offline. Adding him
    // again makes him active, which the next line confirms.
    IKcUser* user = m_classroom->addUser(QJsonObject{{"uid", "4201"}}, true, false);
    QCOMPARE(user->getStatus(), UserStatusActive);
    QScopedPointer<QObject> leave(
            KcEngineEventActionsFactory::getEventUserLeaveAction("ID_SCENARIO_USER_LEAVE", m_classroom)->getObject());
    auto* action = qobject_cast<IKcAction*>(leave.data());
    LeaveLog log;
    connect(leave.data(), SIGNAL(signalOnUserLeave(IKcUser*)), &log, SLOT(note(IKcUser*)));
    connect(leave.data(), SIGNAL(signalOnUserOffLine(IKcUser*)), &log, SLOT(note(IKcUser*)));

    const QJsonObject info = userEvent(uid, {{"reason", reason}});
    if (withMessage) {
        action->triggerAction(info);
    } else {
        // The parameterless trigger reads its message from here, so it has to be set first.
        action->setPropertyInfo(info);
        action->triggerAction();
    }
    QCOMPARE(log.events, expected);
    QCOMPARE(int(user->getStatus()), status);
    // Holds for both forms: a message given to triggerAction() is kept as the action's parameters
    // too.
    QCOMPARE(action->propertyInfo(), info);
}

void TstEngineEventActions::beginInteraction()
{
    // The user has to be in the manager first, as the action is given only his uid.
    IKcUser* user = m_classroom->addUser(QJsonObject{{"uid", "4301"}}, true, false);
    QScopedPointer<QObject> interaction(
            KcEngineEventActionsFactory::getEventUserBeginInteractiveAction("ID_SCENARIO_USER_BEGININTERACTIVE", m_classroom)
                    ->getObject());

    qobject_cast<IKcAction*>(interaction.data())->triggerAction(userEvent(4301));
    QCOMPARE(int(user->getStatus()), 3);
}

void TstEngineEventActions::deviceVolume_data()
{
    QTest::addColumn<QJsonObject>("info");
    QTest::addColumn<int>("volume");

    QTest::newRow("volume given") << message({{"volume", 87}}) << 87;
    // A message without "volume" is still reported, as 0, and not dropped.
    QTest::newRow("volume missing") << message({{"level", 87}}) << 0;
}

void TstEngineEventActions::deviceVolume()
{
    QFETCH(QJsonObject, info);
    QFETCH(int, volume);

    RecordingDeviceManager devices;
    QScopedPointer<QObject> action(
            KcEngineEventActionsFactory::getEventDeviceVolumeAction("ID_SCENARIO_DEVICE_VOLUME", &devices)->getObject());

    qobject_cast<IKcAction*>(action.data())->triggerAction(info);
    // Exactly one report for each trigger.
    QCOMPARE(devices.volumes, QList<int>{volume});
}

void TstEngineEventActions::propertyInfoWrittenFromThreads_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("join") << "join";
    QTest::newRow("message dispatcher") << "dispatcher";
}

// SDK threads trigger these two actions while the GUI thread reads their parameters.
void TstEngineEventActions::propertyInfoWrittenFromThreads()
{
    QFETCH(QString, action);
    constexpr int Writers = 4;
    constexpr int Writes = 4000;

    // No classroom, network or action manager is given: the messages carry neither uid nor type,
    // and only the storing of the parameters is under test.
    IKcAction* triggered = action == "join"
            ? KcEngineEventActionsFactory::getEventUserJoinAction(QString(), nullptr, nullptr)
            : KcEngineEventActionsFactory::getEventRecevieMsgAction(nullptr, nullptr);
    QScopedPointer<QObject> owner(triggered->getObject());

    // The number of writers still at work. Each takes off one when done, and the reading loop
    // below ends at 0.
    QAtomicInt running(Writers);
    std::vector<std::unique_ptr<QThread>> writers;
    for (int w = 0; w < Writers; ++w) {
        // w is copied because the loop goes on changing it; running is shared by reference and is
        // declared ahead of the threads that use it.
        writers.emplace_back(QThread::create([triggered, w, &running] {
            for (int i = 0; i < Writes; ++i)
                triggered->triggerAction(message({{"writer", w}, {"n", i}}));
            running.deref();
        }));
        writers.back()->start();
    }
    // Failures are collected in a flag because QVERIFY would return from the test at once, with
    // the writers still running and using its locals.
    bool intact = true;
    while (running.loadAcquire() > 0) {
        const QJsonObject held = triggered->propertyInfo();
        // Empty is allowed, since a read may come before the first write. Otherwise the copy must
        // be one whole message, which shows in its "n".
        intact = intact && (held.isEmpty() || held.value("property").toObject().contains("n"));
    }
    for (const auto& writer : writers)
        QVERIFY(writer->wait(30000));
    QVERIFY(intact);
    // Each writer ends with n = 3999, and the very last write of all is necessarily some writer's
    // final one, so this value is certain even though the writer is not.
    QCOMPARE(triggered->propertyInfo().value("property").toObject().value("n").toInt(), Writes - 1);
    // The hand-overs queued meanwhile run here, with no service to reach.
    QCoreApplication::processEvents();
}

QTEST_MAIN(TstEngineEventActions)
#include "tst_engineeventactions.moc"
