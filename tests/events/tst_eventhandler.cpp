/*
 * Tests how the event handler checks, dispatches and sends classroom events. The first group of
 * tests builds a classroom without an IM client and hands messages straight to the handler, either
 * through slotOnReceiveImMessageFrom, which checks group and sender, or through dispatchEvent,
 * which takes in-process commands too. The second group signs real IM clients in to a broker
 * started once in initTestCase and watches two classrooms talk, sometimes with a third member
 * listening in. Some of those tests share one joined pair, so they restore what they change on it.
 */
#include "fakeengine.h"
#include "fakeuser.h"
#include "kceventhandler.h"
#include "kceventhandlerconstants.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcmosquitto.h"
#include "kctestroots.h"
#include "recordingclassroommanager.h"
#include "recordingvideosourcemanager.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QScreen>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include <thread>

#include <memory>
#include <vector>

using namespace KcEvents;

namespace {

constexpr qint64 AppId = 1400000001;
// An upper bound for each wait on the broker; a wait ends early when its condition holds.
constexpr int WaitMs = 15000;
// Long enough for a storm of announcements to show, were there one.
constexpr int SettleMs = 1500;

// The uids are digits because the tests also use them as numbers, in messages and as user ids. The
// first is the speaker because each course record names it in e_code.
const QString SpeakerUid = QStringLiteral("200101");
const QString ListenerUid = QStringLiteral("200102");
const QString ObserverUid = QStringLiteral("200103");
const QString OtherUid = QStringLiteral("200104");

// Maps each uid to the signature it signs in with. The broker gets the same table, so a uid that
// is not in it cannot sign in here.
const QHash<QString, QString> Users{
    {SpeakerUid, QStringLiteral("sig-speaker")},
    {ListenerUid, QStringLiteral("sig-listener")},
    {ObserverUid, QStringLiteral("sig-observer")},
    {OtherUid, QStringLiteral("sig-other")},
};

// Takes 12 of the 32 hex digits of a random UUID. The broker runs for the whole test program, so a
// fixed name would let a group from an earlier row change who creates and who joins.
QString uniqueGroup()
{
    return QStringLiteral("course-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QJsonObject eventMessage(const QString& id, const QJsonObject& property = QJsonObject(), const QJsonObject& extra = QJsonObject())
{
    // extra goes in first, so the four standard keys win over a key of the same name in it. The
    // property key is present even when the property is empty.
    QJsonObject message = extra;
    message.insert(QLatin1String(KeyEventId), id);
    message.insert(QLatin1String(KeyFrom), QLatin1String(FromPlexRoom));
    message.insert(QLatin1String(KeyPlatform), QLatin1String(PlatformWindows));
    message.insert(QLatin1String(KeyProperty), property);
    return message;
}

QJsonObject handUp(const QString& uid, int marker = 0)
{
    // The uid goes in as a number, not as text. A marker of 0 means none, which is why
    // sendAndSettle counts its markers from 1.
    QJsonObject property{{"uid", uid.toLongLong()}, {"isHandup", true}};
    if (marker)
        property.insert(QStringLiteral("marker"), marker);
    return eventMessage(QLatin1String(IdUserHandUp), property);
}

QString textOf(const QJsonObject& message)
{
    // Indented on purpose of no single test: the handler has to parse the line breaks and blanks
    // along with the message.
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

// Every signal of one event handler, recorded.
class SignalRecorder
{
public:
    // Walks the handler's meta-object and attaches a spy to each signal found, so a signal added
    // to the class later is recorded without a change here. The handler must already exist, and
    // what it emitted before this point is not seen.
    explicit SignalRecorder(KcEventHandler* handler)
    {
        const QMetaObject& meta = KcEventHandler::staticMetaObject;
        // Starting at methodOffset leaves out the signals inherited from QObject, such as
        // destroyed, which say nothing about dispatching.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // QSignalSpy expects the text the SIGNAL macro makes, which is the signature with a
            // leading 2.
            const QByteArray signature = QByteArray("2") + method.methodSignature();
            m_spies.push_back(std::make_unique<QSignalSpy>(handler, signature.constData()));
            m_names.append(method.name());
        }
    }
    // Counts emissions, so one signal sent twice adds 2. Tests use the sum to show that a refused
    // message caused nothing at all.
    int total() const
    {
        int sum = 0;
        for (const auto& spy : m_spies)
            sum += spy->count();
        return sum;
    }
    // Lists each signal that fired by name, once however often it fired, in the order of
    // declaration and not of emission.
    QStringList emitted() const
    {
        QStringList names;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (m_spies[i]->count() > 0)
                names.append(QString::fromLatin1(m_names.at(int(i))));
        }
        return names;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    // Parallel to m_spies: the name at an index belongs to the spy at the same index.
    QList<QByteArray> m_names;
};

// One classroom: its application properties, classroom manager, IM client and event handler.
struct Classroom
{
    // The speaker gets role 0 and the other classrooms get RoleListener. The manager is given
    // plain pointers to the members beside it, which is why a classroom is kept on the heap or in
    // place and not copied.
    explicit Classroom(const QString& uid)
        : uid(uid)
        , sources({QStringLiteral("ID_VIDEO_SCENARIO_TEACHER"), QStringLiteral("ID_VIDEO_SCENARIO_STUDENT")},
                  QStringLiteral("ID_VIDEO_SCENARIO_TEACHER"))
        , localUser(uid.toInt(), uid == SpeakerUid ? 0 : RoleListener)
    {
        // The values are derived from the uid, so an announcement shows whose it is: classroom
        // 200102 announces "School of 200102" and "Room 200102".
        properties.setProperty(PropertyUid, uid);
        properties.setProperty(PropertySchoolName, QStringLiteral("School of ") + uid);
        properties.setProperty(PropertyClassRoomName, QStringLiteral("Room ") + uid);
        properties.setProperty(PropertyRealName, QStringLiteral("Teacher ") + uid);
        properties.setProperty(PropertyMobile, QStringLiteral("138") + uid);
        properties.setProperty(PropertyIsOnNetCanvas, false);
        manager.setVideoSourceManager(&sources);
        manager.setEngine(&engine);
        manager.setLocalUser(&localUser);
        manager.setCourse(QJsonObject{{"e_code", SpeakerUid}});
    }

    // Takes ownership of the client, which may be null for a classroom without a broker. Called
    // once per classroom, since replacing the client would delete the one the existing handler was
    // built with.
    void makeHandler(KcIM* client, const QString& group)
    {
        im.reset(client);
        // The course id property has to name the same group as the course record below: a message
        // from a group other than the one in this property is not dispatched.
        properties.setProperty(PropertyCourseId, group);
        handler = std::make_unique<KcEventHandler>(&manager, nullptr, client);
        handler->setPropertySource(&properties);
        handler->setCourseInfo(QJsonObject{{"e_code", SpeakerUid}, {"sc_course_number", group}, {"type", 1}});
    }

    // The order of the members matters. They are destroyed from the last to the first, so the
    // handler goes before the client and manager it was given, and the manager before the sources,
    // engine and user it points to.
    QString uid;
    QObject properties;
    RecordingVideoSourceManager sources;
    FakeEngine engine;
    FakeUser localUser;
    RecordingClassRoomManager manager;
    std::unique_ptr<KcIM> im;
    std::unique_ptr<KcEventHandler> handler;
};

// A member of the course group that only listens: counts what each classroom sends.
struct Observer
{
    struct Received
    {
        // The sender as the IM client reports it and not a value read from the message, so a
        // message cannot claim another sender here.
        QString sender;
        QJsonObject message;
    };
    std::unique_ptr<KcIM> im;
    QList<Received> received;

    // Counts by sender and event id together, as both classrooms send the same kind of
    // announcement into one group.
    int count(const QString& sender, const char* eventId) const
    {
        int n = 0;
        for (const Received& r : received) {
            if (r.sender == sender && r.message.value(QLatin1String(KeyEventId)).toString() == QLatin1String(eventId))
                ++n;
        }
        return n;
    }
};

// Gives the code of the first result for this kind of request, -1 if that result has no integer
// code and -2 if none has come yet. The -2 lets a retrying comparison go on waiting. Because the
// first match wins, tests create a new spy before the request they want to check.
int resultCode(const QSignalSpy& spy, const char* requestType)
{
    for (const QList<QVariant>& arguments : spy) {
        const QJsonObject result = arguments.first().toJsonObject();
        if (result.value(KcIMConstants::KeyRequestType).toString() == QLatin1String(requestType))
            return result.value(KcIMConstants::KeyErrorCode).toInt(-1);
    }
    return -2;
}

// Separates the hand-ups a test is about from those sendAndSettle sends to mark the end. With two
// marked and one plain hand-up recorded, false gives 1 and true gives 2.
int markedHandUps(const QSignalSpy& spy, bool marked)
{
    int n = 0;
    for (const QList<QVariant>& arguments : spy) {
        const bool hasMarker =
                arguments.first().toJsonObject().value(QLatin1String(KeyProperty)).toObject().contains(QStringLiteral("marker"));
        n += hasMarker == marked ? 1 : 0;
    }
    return n;
}

} // namespace

class TstEventHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Unit: parse, sender check and dispatch without the broker.
    void screenProportion_data();
    void screenProportion();
    void malformedMessages_data();
    void malformedMessages();
    void senderRules_data();
    void senderRules();
    void relayedEvents_data();
    void relayedEvents();
    void inProcessCommands();
    void remoteUserJoin_data();
    void remoteUserJoin();
    void whiteboardDataOnlyWhileClosed_data();
    void whiteboardDataOnlyWhileClosed();

    // Two classrooms through a real broker.
    void joinAndAnnounce_data();
    void joinAndAnnounce();
    void joinWhileWhiteboardOpen();
    void groupMessages_data();
    void groupMessages();
    void otherGroupIsNotDispatched_data();
    void otherGroupIsNotDispatched();
    void messagesFlowAfterBrokerRestart();

private:
    // The caller owns the returned client. Null means the sign-in failed, with the reason written
    // to the log.
    KcIM* signIn(const QString& uid);
    std::unique_ptr<Classroom> offlineClassroom(const QString& uid);
    // Signs in a classroom with its handler for the group (the group is not joined yet).
    std::unique_ptr<Classroom> onlineClassroom(const QString& uid, const QString& group);
    void joinGroup(KcIM* im, const QString& group, bool create);
    // The speaker and a listener in one joined course group, made once.
    void ensurePair();
    // Sends message (when not empty) from one classroom and then a marked hand-up; returns once
    // the marked hand-up reached the other, so that everything sent before it has been handled.
    bool sendAndSettle(Classroom* from, Classroom* to, const QJsonObject& message);

    // Declared before the broker and the classrooms so that it is destroyed after them; the shared
    // clients likewise go before the broker they are connected to.
    KcTestRoots m_roots;
    KcMosquitto m_broker;
    // The group of the shared pair. otherGroupIsNotDispatched needs it to restore the speaker's
    // course id after changing it.
    QString m_pairGroup;
    std::unique_ptr<Classroom> m_speaker;
    std::unique_ptr<Classroom> m_listener;
    // Grows with each sendAndSettle call and is never reset, so a late marked hand-up from an
    // earlier test cannot be taken for the current one.
    int m_marker = 0;
};

void TstEventHandler::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // Users and access rules are set before the start, and the restart test relies on the broker
    // keeping them when it is started again.
    m_broker.setUsers(Users);
    // The ACL makes the sender level of a group message the signed-in user's own.
    m_broker.setExtraConfig({QStringLiteral("acl_file %1/platform/kcim/kcim.acl").arg(QLatin1String(KC_SOURCE_DIR))});
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
}

KcIM* TstEventHandler::signIn(const QString& uid)
{
    auto im = std::make_unique<KcIM>();
    im->setBrokerHost(m_broker.host());
    im->setBrokerPort(m_broker.port());
    im->initIM();
    // The spy exists before the login call, so a quick result cannot be missed.
    QSignalSpy results(im.get(), &KcIM::sigResult);
    im->login(AppId, uid, 0, Users.value(uid));
    // Waits for one result and then requires it to be a good login. If another result comes first,
    // resultCode gives -2 and the sign-in counts as failed. The unique_ptr deletes the client on
    // this path.
    if (!results.wait(WaitMs) || resultCode(results, KcIMConstants::RequestLogin) != KcIMConstants::CodeOk) {
        qWarning() << "sign-in of" << uid << "failed" << m_broker.output().right(2000);
        return nullptr;
    }
    return im.release();
}

std::unique_ptr<Classroom> TstEventHandler::offlineClassroom(const QString& uid)
{
    auto room = std::make_unique<Classroom>(uid);
    // The unit tests pass the same group name to slotOnReceiveImMessageFrom. With another name the
    // group check would drop their messages before the rule under test is reached.
    room->makeHandler(nullptr, QStringLiteral("course-offline"));
    return room;
}

std::unique_ptr<Classroom> TstEventHandler::onlineClassroom(const QString& uid, const QString& group)
{
    // Signing in comes first, because the handler is built around a finished client. A null result
    // is passed on, and the tests check for it before using the room.
    KcIM* im = signIn(uid);
    if (!im)
        return nullptr;
    auto room = std::make_unique<Classroom>(uid);
    room->makeHandler(im, group);
    return room;
}

// Acts on the client directly and past any handler, so the member it adds announces nothing. A
// failed check returns from this helper only; callers look at currentTestFailed afterwards.
void TstEventHandler::joinGroup(KcIM* im, const QString& group, bool create)
{
    QSignalSpy results(im, &KcIM::sigResult);
    if (create)
        im->createGroup(group);
    else
        im->joinGroup(group);
    QVERIFY(results.wait(WaitMs));
    QCOMPARE(resultCode(results, create ? KcIMConstants::RequestCreateGroup : KcIMConstants::RequestJoinGroup),
             KcIMConstants::CodeOk);
}

void TstEventHandler::ensurePair()
{
    // Later calls reuse the pair, which saves two sign-ins and the exchange of announcements for
    // each data row.
    if (m_speaker && m_listener)
        return;
    m_pairGroup = uniqueGroup();
    m_speaker = onlineClassroom(SpeakerUid, m_pairGroup);
    m_listener = onlineClassroom(ListenerUid, m_pairGroup);
    QVERIFY(m_speaker && m_listener);
    QSignalSpy speakerResults(m_speaker->im.get(), &KcIM::sigResult);
    // The arguments carry no group name; the handler takes the group from what makeHandler set.
    // The speaker goes first and creates the group, so the listener below finds it taken and joins
    // it.
    m_speaker->handler->joinCourseGroup(0, QString(), 0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(speakerResults, KcIMConstants::RequestCreateGroup), 0, WaitMs);
    QSignalSpy listenerResults(m_listener->im.get(), &KcIM::sigResult);
    m_listener->handler->joinCourseGroup(0, QString(), 0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(listenerResults, KcIMConstants::RequestJoinGroup), 0, WaitMs);
    // Waits until the speaker has handled the listener's announcement, so that it cannot mix with
    // what the next test records.
    QTRY_VERIFY_WITH_TIMEOUT(!m_speaker->manager.added().isEmpty(), WaitMs);
}

bool TstEventHandler::sendAndSettle(Classroom* from, Classroom* to, const QJsonObject& message)
{
    const int marker = ++m_marker;
    // Attached before anything is sent, so the marked hand-up cannot slip past it.
    QSignalSpy handUps(to->handler.get(), &KcEventHandler::signalOnReceiveUserHandUp);
    if (!message.isEmpty())
        from->handler->sendEvent(message);
    // Uses the sending classroom's own uid, as the receiver drops a hand-up about somebody else.
    from->handler->sendEvent(handUp(from->uid, marker));
    return QTest::qWaitFor(
            [&] {
                // Looks for this call's marker among the recorded hand-ups and passes over others:
                // with marker 3, both a late hand-up marked 2 and an unmarked one are ignored.
                // Returns false when the time runs out.
                for (const QList<QVariant>& arguments : handUps) {
                    const QJsonObject property =
                            arguments.first().toJsonObject().value(QLatin1String(KeyProperty)).toObject();
                    if (property.value(QStringLiteral("marker")).toInt() == marker)
                        return true;
                }
                return false;
            },
            WaitMs);
}

void TstEventHandler::screenProportion_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QString>("proportion");
    QTest::newRow("1024 x 768") << QSize(1024, 768) << "4:3";
    QTest::newRow("1920 x 1040") << QSize(1920, 1040) << "16:9";
    // Three quarters of 1023 is 767.25, which matches the height of 767 only after the fraction is
    // dropped.
    QTest::newRow("1023 x 767, fraction dropped") << QSize(1023, 767) << "4:3";
    // Not exact either: 16:9 at this width would be 768.375. Like 1920 x 1040 above, where 1080
    // would be exact, it still counts as 16:9.
    QTest::newRow("1366 x 768") << QSize(1366, 768) << "16:9";
}

void TstEventHandler::screenProportion()
{
    QFETCH(QSize, available);
    QFETCH(QString, proportion);
    QCOMPARE(KcEventHandler::screenProportion(available), proportion);
}

void TstEventHandler::malformedMessages_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("dispatched");

    const auto json = [](const QJsonObject& message) { return QJsonDocument(message).toJson(); };
    // The closing brace is missing, so the text breaks off in the middle of an otherwise good
    // hand-up.
    QTest::newRow("not JSON") << QByteArray("{\"eventid\": \"ID_USER_HANDUP\"") << false;
    QTest::newRow("empty text") << QByteArray() << false;
    QTest::newRow("an array") << QByteArray("[{\"eventid\": \"ID_USER_HANDUP\"}]") << false;
    QTest::newRow("a string") << QByteArray("\"ID_USER_HANDUP\"") << false;
    QTest::newRow("no eventid") << json({{"property", QJsonObject{{"uid", 200101}}}}) << false;
    // The id is the number 7. It must not be turned into text or matched to an event by its value.
    QTest::newRow("eventid not text") << json({{"eventid", 7}, {"property", QJsonObject{{"uid", 200101}}}}) << false;
    QTest::newRow("unknown id") << json(eventMessage("ID_NO_SUCH_EVENT", {{"uid", 200101}})) << false;
    // In-process commands, even from the speaker classroom: each would act on the classroom manager.
    QTest::newRow("ID_COMMAND_LOCAL_USER_JOIN_ROOM") << json(eventMessage(IdLocalUserJoinRoom)) << false;
    QTest::newRow("ID_COMMAND_LOCAL_USER_LEAVE_ROOM") << json(eventMessage(IdLocalUserLeaveRoom)) << false;
    QTest::newRow("ID_COMMAND_REMOTE_USER_JOIN_ROOM") << json(eventMessage(IdRemoteUserJoinRoom, {{"uid", 200103}})) << false;
    QTest::newRow("ID_COMMAND_NETWORK_QUALITY")
            << json(eventMessage(IdNetworkQuality, {{"uid", 0}, {"txQuality", 6}, {"rxQuality", 6}})) << false;
    QTest::newRow("unlisted ID_COMMAND_ id") << json(eventMessage("ID_COMMAND_SET_ROLE", {{"uid", 200101}})) << false;
    // Controls: the same path does dispatch a good message.
    QTest::newRow("hand-up") << json(handUp(SpeakerUid)) << true;
    // The length 5 is given because the array starts with a zero byte, where a plain C string
    // would end. The good message before that byte is still dispatched.
    QTest::newRow("hand-up, a zero byte, junk") << json(handUp(SpeakerUid)) + QByteArray("\0junk", 5) << true;
}

void TstEventHandler::malformedMessages()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, dispatched);

    auto room = offlineClassroom(ListenerUid);
    FakeUser speaker(SpeakerUid.toInt(), 0);
    // The speaker is registered as a user so that a command wrongly carried out for uid 200101
    // would find somebody to act on and leave a trace.
    room->manager.putUser(SpeakerUid.toUInt(), &speaker);
    SignalRecorder signalsOf(room->handler.get());
    QSignalSpy joined(&room->manager, &RecordingClassRoomManager::signalOnJoinChannelSuccess);

    // Sent as the speaker, in the right group, so a refusal comes from the message itself and not
    // from the sender or the group.
    room->handler->slotOnReceiveImMessageFrom(QStringLiteral("course-offline"), SpeakerUid, QString::fromUtf8(text));

    // Adds up the traces a dispatched message can leave in this setup: signals, calls on users, a
    // joined channel, quality updates and mutes. A refused message has to leave the sum at 0,
    // while a dispatched one needs at least 1.
    const int effects = signalsOf.total() + room->manager.userCalls() + joined.count() + room->localUser.qualityUpdates()
            + room->engine.remoteVideoMutes().size();
    QCOMPARE(effects > 0, dispatched);
}

void TstEventHandler::senderRules_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("courseKnown");
    QTest::addColumn<bool>("dispatched");

    // Every event of the table, from the classroom its rule allows and from one it does not.
    for (const EventRule& rule : EventRules) {
        const QString id = QLatin1String(rule.eventId);
        const QByteArray name = rule.eventId;
        switch (rule.sender) {
        // Speaker events are judged by who sent them: all four messages name the speaker's uid,
        // yet the listener's copy is refused. Without a course record nobody is known to be the
        // speaker, so even the real one is refused, and so is an empty sender.
        case Sender::Speaker: {
            const QJsonObject message = eventMessage(id, {{"uid", SpeakerUid.toLongLong()}});
            QTest::newRow(name + " from the speaker") << message << SpeakerUid << true << true;
            QTest::newRow(name + " from a listener") << message << ListenerUid << true << false;
            QTest::newRow(name + ", no course record") << message << SpeakerUid << false << false;
            QTest::newRow(name + ", sender not known") << message << QString() << true << false;
            break;
        }
        // Subject events are about the classroom that sends them, so the sender has to equal the
        // uid in the property. For uid 200102, sender 200102 passes and 200103 does not. A message
        // without uid has no subject to match and is refused.
        case Sender::Subject: {
            const QJsonObject message = eventMessage(id, {{"uid", ListenerUid.toLongLong()}});
            QTest::newRow(name + " from itself") << message << ListenerUid << true << true;
            QTest::newRow(name + " from another classroom") << message << ObserverUid << true << false;
            QTest::newRow(name + " about the speaker, from a listener")
                    << eventMessage(id, {{"uid", SpeakerUid.toLongLong()}}) << ListenerUid << true << false;
            QTest::newRow(name + " without uid") << eventMessage(id) << ListenerUid << true << false;
            break;
        }
        // Here the uid that has to match the sender stands at the top level of the message and not
        // inside the property. Even the speaker may not send in another author's name.
        case Sender::Author: {
            const QJsonObject message = eventMessage(id, {{"cmdType", "KcCommandItemNew"}}, {{"uid", ListenerUid.toLongLong()}});
            QTest::newRow(name + " from its author") << message << ListenerUid << true << true;
            QTest::newRow(name + " from another classroom") << message << SpeakerUid << true << false;
            break;
        }
        // These ids are meant for dispatchEvent calls inside the program. Coming from the group
        // they are refused whoever sends them, so the row uses the speaker, who is allowed the
        // most.
        case Sender::InProcess:
            // uid 0 is the local user: each command would show an effect if it ran.
            QTest::newRow(name + " from the speaker") << eventMessage(id, {{"uid", 0}}) << SpeakerUid << true << false;
            break;
        // There is no refused row, because this rule accepts a listener and names no uid to
        // compare.
        case Sender::AnyMember:
            QTest::newRow(name + " from a listener") << eventMessage(id) << ListenerUid << true << true;
            break;
        }
    }
}

void TstEventHandler::senderRules()
{
    QFETCH(QJsonObject, message);
    QFETCH(QString, sender);
    QFETCH(bool, courseKnown);
    QFETCH(bool, dispatched);

    // The receiving classroom is neither the speaker nor the listener used as a sender in most
    // rows, so its own identity does not explain the outcome.
    auto room = offlineClassroom(ObserverUid);
    // Replaces the course record with one that has no e_code, which leaves the handler without a
    // known speaker.
    if (!courseKnown)
        room->handler->setCourseInfo(QJsonObject{{"sc_course_number", "course-offline"}});
    SignalRecorder signalsOf(room->handler.get());
    QSignalSpy joined(&room->manager, &RecordingClassRoomManager::signalOnJoinChannelSuccess);

    room->handler->slotOnReceiveImMessageFrom(QStringLiteral("course-offline"), sender, textOf(message));

    const int effects = signalsOf.total() + room->manager.userCalls() + joined.count() + room->localUser.qualityUpdates()
            + room->engine.remoteVideoMutes().size();
    QCOMPARE(effects > 0, dispatched);
    // The static check agrees with what the handler did.
    const QString refusal = KcEventHandler::senderRefusal(message.value("eventid").toString(), message, sender,
                                                          courseKnown ? SpeakerUid.toLongLong() : -1);
    QCOMPARE(refusal.isEmpty(), dispatched);
}

void TstEventHandler::relayedEvents_data()
{
    QTest::addColumn<QString>("eventId");
    QTest::addColumn<QByteArray>("signalName");

    // The signal names are spelled exactly as the handler declares them, since the test builds the
    // spies from this text. A renamed signal has to be changed here too.
    const QList<QPair<const char*, const char*>> relayed{
            {IdUserInteractive, "signlOnRecevieInteractive"},
            {IdUserLeaved, "signalOnReceiveUserLeave"},
            {IdUserHandUp, "signalOnReceiveUserHandUp"},
            {IdUserSwitchRole, "signalOnReceiveSwitchRole"},
            {IdStartListenerWhiteboard, "signalOpenNetCanvas"},
            {IdStopListenerWhiteboard, "signalCloseNetCanvas"},
            {IdWhiteboardStroke, "signalNetCanvasNewStroke"},
            {IdWhiteboardEraser, "signalNetCanvasEraser"},
            {IdSpeakerWhiteboardData, "signalNetCanvasAllData"},
            {IdClassOver, "signalOnReceiveClassOver"},
            {IdSwitchVideoSource, "signalOnReceiveSwitchVideo"},
            {IdClearWhiteboard, "signalCanvasClearAll"},
            {IdUserOffline, "signalOnUserOffLine"},
            {IdRoateVideoSource, "signalOnRoateVisualizerVideo"},
    };
    for (const auto& event : relayed)
        QTest::newRow(event.first) << QString::fromLatin1(event.first) << QByteArray(event.second);
}

void TstEventHandler::relayedEvents()
{
    QFETCH(QString, eventId);
    QFETCH(QByteArray, signalName);

    auto room = offlineClassroom(ListenerUid);
    SignalRecorder signalsOf(room->handler.get());
    // Builds the signature by hand: for signalOnReceiveClassOver it is
    // 2signalOnReceiveClassOver(QJsonObject).
    QSignalSpy relayed(room->handler.get(), QByteArray("2" + signalName + "(QJsonObject)").constData());
    // A name that does not exist would otherwise show up later as a count of 0, which looks like
    // an event that was not relayed.
    QVERIFY(relayed.isValid());

    // Each such event reaches the screens through its own signal, once, as the whole message.
    const QJsonObject message = eventMessage(eventId, {{"uid", ObserverUid.toLongLong()}, {"marker", 7}}, {{"to", "all"}});
    // dispatchEvent skips the group and sender checks, so one message shape serves events with
    // different sender rules.
    room->handler->dispatchEvent(message);
    QCOMPARE(signalsOf.emitted(), QStringList{QString::fromLatin1(signalName)});
    QCOMPARE(relayed.count(), 1);
    QCOMPARE(relayed.first().first().toJsonObject(), message);
    QCOMPARE(room->manager.userCalls(), 0);
}

void TstEventHandler::inProcessCommands()
{
    auto room = offlineClassroom(ListenerUid);
    FakeUser remote(ObserverUid.toInt(), RoleListener);
    room->manager.putUser(ObserverUid.toUInt(), &remote);
    QSignalSpy joined(&room->manager, &RecordingClassRoomManager::signalOnJoinChannelSuccess);
    // Called through the interface, the way callers that know only IKcEventHandler do.
    IKcEventHandler* handler = room->handler.get();

    handler->dispatchEvent(eventMessage(IdLocalUserJoinRoom));
    QCOMPARE(joined.count(), 1);

    handler->dispatchEvent(eventMessage(IdLocalUserLeaveRoom));
    QCOMPARE(room->manager.clears(), 1);

    // uid 0 stands for the local user, whose real uid is 200102 here.
    handler->dispatchEvent(eventMessage(IdNetworkQuality, {{"uid", 0}, {"txQuality", 2}, {"rxQuality", 3}}));
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(room->localUser.getNetworkQuality(), (NetworkQuality{2, 3}));

    handler->dispatchEvent(eventMessage(IdNetworkQuality, {{"uid", ObserverUid.toInt()}, {"txQuality", 4}}));
    // The message had no rxQuality, and a missing value is stored as 0.
    QCOMPARE(remote.getNetworkQuality(), (NetworkQuality{4, 0}));

    // An unknown user is skipped; an unknown id does nothing.
    handler->dispatchEvent(eventMessage(IdNetworkQuality, {{"uid", 999}, {"txQuality", 5}, {"rxQuality", 5}}));
    handler->dispatchEvent(eventMessage("ID_NO_SUCH_EVENT"));
    handler->dispatchEvent(QJsonObject());
    // The totals are the same as before the three ignored events, which shows that neither user
    // was touched and neither command ran again.
    QCOMPARE(room->localUser.qualityUpdates(), 1);
    QCOMPARE(remote.qualityUpdates(), 1);
    QCOMPARE(joined.count(), 1);
    QCOMPARE(room->manager.clears(), 1);
}

void TstEventHandler::remoteUserJoin_data()
{
    QTest::addColumn<int>("localRole");
    QTest::addColumn<int>("interactiveUid");
    QTest::addColumn<int>("uid");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("status"); // of the user as the lesson knows it; -1: unknown to it
    QTest::addColumn<bool>("markedPresent");

    // Each row gives the local role, the interaction partner (-1 for none), the uid that joined
    // and whether its video gets muted. A listener mutes the video of other listeners.
    QTest::newRow("listener: another listener") << RoleListener << -1 << ObserverUid.toInt() << true
                                                << int(UserStatusOffline) << true;
    QTest::newRow("listener: the speaker, back") << RoleListener << -1 << SpeakerUid.toInt() << false
                                                 << int(UserStatusLeft) << true;
    // The same join as in the row above, but the speaker's status is already active, so nobody is
    // added a second time.
    QTest::newRow("listener: the speaker, present") << RoleListener << -1 << SpeakerUid.toInt() << false
                                                    << int(UserStatusActive) << false;
    // Without a partner this uid is muted, as the first row shows; being uid 200103's partner is
    // what keeps the video on.
    QTest::newRow("listener: the interaction partner") << RoleListener << ObserverUid.toInt() << ObserverUid.toInt()
                                                       << false << int(UserStatusLeft) << true;
    QTest::newRow("speaker: a listener, back") << 0 << -1 << ObserverUid.toInt() << false << int(UserStatusLeft) << true;
    // uid 4242 is not registered with the manager, so there is no lesson user to mark as present,
    // and a speaker mutes nobody.
    QTest::newRow("speaker: not of the lesson") << 0 << -1 << 4242 << false << -1 << false;
}

// A classroom seen joining the channel is present even when its group announcement never came.
void TstEventHandler::remoteUserJoin()
{
    QFETCH(int, localRole);
    QFETCH(int, interactiveUid);
    QFETCH(int, uid);
    QFETCH(bool, muted);
    QFETCH(int, status);
    QFETCH(bool, markedPresent);

    auto room = offlineClassroom(ListenerUid);
    // The classroom keeps the listener's uid in all rows, so the difference between speaker and
    // listener comes from the role alone.
    room->localUser.setRole(localRole);
    room->manager.setInteractiveUid(interactiveUid);
    FakeUser known(uid, uid == SpeakerUid.toInt() ? 0 : RoleListener);
    if (status >= 0) {
        known.setStatus(UserStatus(status));
        room->manager.putUser(unsigned(uid), &known);
    }
    // Reported on the engine's callback thread.
    std::thread callback([&] { room->handler->dispatchEvent(eventMessage(IdRemoteUserJoinRoom, {{"uid", uid}})); });
    // After this the callback thread is done with the engine and the handler, so the test can read
    // the recorded mutes without a lock.
    callback.join();

    const QList<QPair<unsigned, bool>> expected =
            muted ? QList<QPair<unsigned, bool>>{qMakePair(unsigned(uid), true)} : QList<QPair<unsigned, bool>>();
    // Checked before any event loop has run, so the mute has to be made on the callback thread
    // itself and must not wait for the handler's thread.
    QCOMPARE(room->engine.remoteVideoMutes(), expected);
    // Users change on the handler's thread, after the callback returned.
    QVERIFY(room->manager.added().isEmpty());
    // Runs the event loop, which delivers the call that was queued to the handler's thread. For
    // the rows with no user to add, it gives a wrong one time to show up.
    QTest::qWait(20);
    QCOMPARE(room->manager.added().size(), markedPresent ? 1 : 0);
    if (markedPresent) {
        const auto added = room->manager.added().first();
        // The message carried the uid as a number, but the record for the manager holds it as text
        // and nothing else, because a channel join tells nothing more about the classroom.
        QCOMPARE(added.record, (QJsonObject{{"uid", QString::number(uid)}}));
        QVERIFY(added.present);
        QVERIFY(!added.isLocal);
    }
    // known is declared after room and so is destroyed before it; this removes the manager's
    // pointer first.
    room->manager.putUser(unsigned(uid), nullptr);
}

void TstEventHandler::whiteboardDataOnlyWhileClosed_data()
{
    QTest::addColumn<bool>("whiteboardOpen");
    QTest::newRow("whiteboard closed") << false;
    QTest::newRow("whiteboard open") << true;
}

void TstEventHandler::whiteboardDataOnlyWhileClosed()
{
    QFETCH(bool, whiteboardOpen);
    auto room = offlineClassroom(ListenerUid);
    room->properties.setProperty(PropertyIsOnNetCanvas, whiteboardOpen);
    QSignalSpy allData(room->handler.get(), &KcEventHandler::signalNetCanvasAllData);
    // Goes through the IM slot and comes from the speaker, so group and sender are in order and
    // the open whiteboard is the one thing that decides.
    room->handler->slotOnReceiveImMessageFrom(QStringLiteral("course-offline"), SpeakerUid,
                                              textOf(eventMessage(IdSpeakerWhiteboardData, {{"proportion", "4:3"}})));
    QCOMPARE(allData.count(), whiteboardOpen ? 0 : 1);
}

void TstEventHandler::joinAndAnnounce_data()
{
    QTest::addColumn<bool>("speakerFirst");
    QTest::addColumn<bool>("listenerKnown");
    // The classroom that starts first creates the group and the other finds it taken. Both orders
    // are tested because the speaker has to learn of the listener either way: from the
    // announcement on joining, or from the answer to its own.
    QTest::newRow("speaker creates, listener joins") << true << false;
    QTest::newRow("speaker creates, listener known already") << true << true;
    QTest::newRow("listener creates, speaker joins") << false << false;
}

void TstEventHandler::joinAndAnnounce()
{
    QFETCH(bool, speakerFirst);
    QFETCH(bool, listenerKnown);

    const QString group = uniqueGroup();
    auto speaker = onlineClassroom(SpeakerUid, group);
    auto listener = onlineClassroom(ListenerUid, group);
    QVERIFY(speaker && listener);
    FakeUser knownListener(ListenerUid.toInt(), RoleListener);
    // Registered before anybody joins, so the speaker meets an announcement from a user it already
    // has.
    if (listenerKnown)
        speaker->manager.putUser(ListenerUid.toUInt(), &knownListener);
    // Moves away from the scenario the sources start with, so the announced curSource shows the
    // current choice and not the starting one.
    listener->sources.switchScenario(QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));

    Classroom* first = speakerFirst ? speaker.get() : listener.get();
    Classroom* second = speakerFirst ? listener.get() : speaker.get();

    QSignalSpy firstResults(first->im.get(), &KcIM::sigResult);
    first->handler->joinCourseGroup(0, QString(), 0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(firstResults, KcIMConstants::RequestCreateGroup), KcIMConstants::CodeOk, WaitMs);

    Observer observer;
    observer.im.reset(signIn(ObserverUid));
    QVERIFY(observer.im);
    connect(observer.im.get(), &KcIM::sigRecMsgFrom, this,
            [&observer](const QString&, const QString& sender, const QString& text) {
                observer.received.append({sender, QJsonDocument::fromJson(text.toUtf8()).object()});
            });
    // The observer joins between the two classrooms, so it hears all that the second one causes.
    // It has no handler and announces nothing, and so does not add to the speaker's list of users.
    joinGroup(observer.im.get(), group, false);
    if (QTest::currentTestFailed())
        return;

    // The second classroom finds the group taken, joins it and announces itself.
    QSignalSpy secondResults(second->im.get(), &KcIM::sigResult);
    second->handler->joinCourseGroup(0, QString(), 0, QString());
    // Both requests send their results to one spy: first the attempt to create the group, which
    // fails because it is taken, then the join that follows from it.
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(secondResults, KcIMConstants::RequestCreateGroup),
                              KcIMConstants::CodeGroupIdTaken, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(secondResults, KcIMConstants::RequestJoinGroup), KcIMConstants::CodeOk, WaitMs);

    // The speaker learns of the listener in both orders.
    QTRY_COMPARE_WITH_TIMEOUT(speaker->manager.added().size(), 1, WaitMs);
    const RecordingClassRoomManager::AddedUser added = speaker->manager.added().first();
    QVERIFY(added.present);
    QVERIFY(!added.isLocal);
    const QJsonObject sourceList{{"list", QJsonArray{"ID_VIDEO_SCENARIO_TEACHER", "ID_VIDEO_SCENARIO_STUDENT"}},
                                 {"curSource", "ID_VIDEO_SCENARIO_STUDENT"}};
    // For a known user the manager is given just the uid, and the video sources are put on the
    // user object. For an unknown one there is no object yet, so the whole announcement goes into
    // the record.
    if (listenerKnown) {
        QCOMPARE(added.record, (QJsonObject{{"uid", ListenerUid}}));
        QCOMPARE(knownListener.getCurrentVideoSource(), QStringLiteral("ID_VIDEO_SCENARIO_STUDENT"));
        QCOMPARE(knownListener.getVideoSourceList(),
                 (QStringList{"ID_VIDEO_SCENARIO_TEACHER", "ID_VIDEO_SCENARIO_STUDENT"}));
    } else {
        QCOMPARE(added.record, (QJsonObject{{"uid", ListenerUid},
                                            {"isActive", true},
                                            {"defaultSchoolName", "School of " + ListenerUid},
                                            {"defaultClassRoomName", "Room " + ListenerUid},
                                            {"realname", "Teacher " + ListenerUid},
                                            {"mobile", "138" + ListenerUid},
                                            {"videoSourceList", sourceList}}));
    }

    // The listener hears the speaker's announcement only when the speaker joined second, and then
    // answers it with its own once.
    const int speakerAnnouncements = speakerFirst ? 0 : 1;
    // The listener announces itself once in both orders. With the speaker first, it does so on
    // joining. With the listener first, the observer was not there for the join, and what it hears
    // is the answer to the speaker.
    QTRY_COMPARE_WITH_TIMEOUT(observer.count(ListenerUid, IdUserJoined), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(observer.count(SpeakerUid, IdUserJoined), speakerAnnouncements, WaitMs);
    if (!speakerFirst) {
        QTRY_COMPARE_WITH_TIMEOUT(listener->manager.added().size(), 1, WaitMs);
        QCOMPARE(listener->manager.added().first().record.value("uid").toString(), SpeakerUid);
    }

    // No storm: nothing more is announced once both know each other.
    QTest::qWait(SettleMs);
    QCOMPARE(observer.count(ListenerUid, IdUserJoined), 1);
    QCOMPARE(observer.count(SpeakerUid, IdUserJoined), speakerAnnouncements);
    QCOMPARE(speaker->manager.added().size(), 1);
    QCOMPARE(listener->manager.added().size(), speakerFirst ? 0 : 1);
    // The speaker sends whiteboard data to a newcomer when its whiteboard is open, and here it is
    // closed.
    QCOMPARE(observer.count(SpeakerUid, IdSpeakerWhiteboardData), 0);

    // The listener's announcement as it went over the wire.
    for (const Observer::Received& r : qAsConst(observer.received)) {
        if (r.sender != ListenerUid)
            continue;
        QCOMPARE(r.message.value("from").toString(), QStringLiteral("ID_APP_PLEXROOM"));
        QCOMPARE(r.message.value("platform").toString(), QStringLiteral("windows"));
        const QJsonObject property = r.message.value("property").toObject();
        // On the wire the uid is a number, while the record checked above holds it as text, so the
        // receiver converts it.
        QVERIFY(property.value("uid").isDouble());
        QCOMPARE(property.value("uid").toInt(), ListenerUid.toInt());
        QCOMPARE(property.value("videoSourceList").toObject(), sourceList);
    }
}

void TstEventHandler::joinWhileWhiteboardOpen()
{
    const QString group = uniqueGroup();
    auto speaker = onlineClassroom(SpeakerUid, group);
    auto listener = onlineClassroom(ListenerUid, group);
    QVERIFY(speaker && listener);
    // Set before the group exists, so the whiteboard is open when the listener's announcement
    // arrives. The listener's own stays closed, or it would drop the data.
    speaker->properties.setProperty(PropertyIsOnNetCanvas, true);

    QSignalSpy speakerResults(speaker->im.get(), &KcIM::sigResult);
    speaker->handler->joinCourseGroup(0, QString(), 0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(speakerResults, KcIMConstants::RequestCreateGroup), 0, WaitMs);
    Observer observer;
    observer.im.reset(signIn(ObserverUid));
    QVERIFY(observer.im);
    connect(observer.im.get(), &KcIM::sigRecMsgFrom, this,
            [&observer](const QString&, const QString& sender, const QString& text) {
                observer.received.append({sender, QJsonDocument::fromJson(text.toUtf8()).object()});
            });
    joinGroup(observer.im.get(), group, false);
    if (QTest::currentTestFailed())
        return;

    // Attached before the listener joins, because the answer can follow the announcement at once.
    QSignalSpy allData(listener->handler.get(), &KcEventHandler::signalNetCanvasAllData);
    listener->handler->joinCourseGroup(0, QString(), 0, QString());

    // The speaker answers the newcomer with the whiteboard's proportion, exactly once.
    QVERIFY(allData.wait(WaitMs));
    // The observer counts what was sent and allData what the listener passed on. Checking both
    // tells a repeated send from a repeated dispatch.
    QTRY_COMPARE_WITH_TIMEOUT(observer.count(SpeakerUid, IdSpeakerWhiteboardData), 1, WaitMs);
    QTest::qWait(SettleMs);
    QCOMPARE(allData.count(), 1);
    QCOMPARE(observer.count(SpeakerUid, IdSpeakerWhiteboardData), 1);
    // Worked out from the same screen the program runs on, so the test holds on a 4:3 display as
    // well as on a 16:9 one.
    const QString expected = KcEventHandler::screenProportion(QGuiApplication::primaryScreen()->availableSize());
    QCOMPARE(allData.first().first().toJsonObject().value("property").toObject().value("proportion").toString(),
             expected);
}

void TstEventHandler::groupMessages_data()
{
    QTest::addColumn<bool>("fromSpeaker");
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("dispatched");

    // The SIGNAL text doubles as the spy's argument and as the key by which groupMessages
    // recognizes the hand-up rows.
    const QByteArray handUpSignal = SIGNAL(signalOnReceiveUserHandUp(QJsonObject));
    const QByteArray classOver = SIGNAL(signalOnReceiveClassOver(QJsonObject));
    QTest::newRow("hand-up from the listener") << false << handUp(ListenerUid) << handUpSignal << true;
    // Sent by 200102 but about 200103, so the speaker drops it.
    QTest::newRow("hand-up for another classroom") << false << handUp(ObserverUid) << handUpSignal << false;
    QTest::newRow("class over from the speaker")
            << true << eventMessage(IdClassOver, {{"uid", SpeakerUid.toInt()}}) << classOver << true;
    // The uid matches the sender here, which does not help: ending the class is up to the speaker.
    QTest::newRow("class over from the listener")
            << false << eventMessage(IdClassOver, {{"uid", ListenerUid.toInt()}}) << classOver << false;
    // The message names the speaker's uid, but the broker reports the listener as its sender, and
    // that is what counts.
    QTest::newRow("microphone on from the listener")
            << false
            << eventMessage(IdUserSwitchRole, {{"uid", SpeakerUid.toInt()}, {"isBroadcaster", true}, {"isMuteAudio", false}})
            << QByteArray(SIGNAL(signalOnReceiveSwitchRole(QJsonObject))) << false;
    // The speaker may send this about another classroom: the uid names the listener whose camera
    // is meant.
    QTest::newRow("camera switch from the speaker")
            << true << eventMessage(IdSwitchVideoSource, {{"uid", ListenerUid.toInt()}, {"videoSource", "ID_VIDEO_SCENARIO_STUDENT"}})
            << QByteArray(SIGNAL(signalOnReceiveSwitchVideo(QJsonObject))) << true;
}

void TstEventHandler::groupMessages()
{
    QFETCH(bool, fromSpeaker);
    QFETCH(QJsonObject, message);
    QFETCH(QByteArray, signal);
    QFETCH(bool, dispatched);

    ensurePair();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_speaker && m_listener);
    Classroom* from = fromSpeaker ? m_speaker.get() : m_listener.get();
    Classroom* to = fromSpeaker ? m_listener.get() : m_speaker.get();
    QSignalSpy target(to->handler.get(), signal.constData());
    // Returns after a later message has been handled, so a count of 0 below means the message was
    // refused and not that it is still on its way.
    QVERIFY(sendAndSettle(from, to, message));
    // In the hand-up rows the closing marked hand-up arrives through the same signal and would add
    // 1, so just the unmarked ones are counted.
    const int count = signal == SIGNAL(signalOnReceiveUserHandUp(QJsonObject)) ? markedHandUps(target, false)
                                                                              : target.count();
    QCOMPARE(count, dispatched ? 1 : 0);
    if (dispatched)
        QCOMPARE(target.first().first().toJsonObject(), message);
}

void TstEventHandler::otherGroupIsNotDispatched_data()
{
    QTest::addColumn<bool>("courseEnded");
    QTest::newRow("a group of another course") << false;
    QTest::newRow("the course ended (\"null\")") << true;
}

void TstEventHandler::otherGroupIsNotDispatched()
{
    QFETCH(bool, courseEnded);
    ensurePair();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_speaker && m_listener);
    QSignalSpy delivered(m_speaker->im.get(), &KcIM::sigRecMsgFrom);
    QSignalSpy handUps(m_speaker->handler.get(), &KcEventHandler::signalOnReceiveUserHandUp);

    if (courseEnded) {
        // With the course id set to the text "null", messages of the pair's own group no longer
        // match the speaker's course.
        m_speaker->properties.setProperty(PropertyCourseId, QStringLiteral("null"));
        m_listener->handler->sendEvent(handUp(ListenerUid));
        // Shows that the message did reach the speaker's client, so the missing signal is the
        // handler's doing and not a failed delivery.
        QVERIFY(delivered.wait(WaitMs));
        QCOMPARE(delivered.first().at(0).toString(), m_pairGroup);
        // The pair is shared, and the marked hand-up sent below also needs the right course id to
        // get through.
        m_speaker->properties.setProperty(PropertyCourseId, m_pairGroup);
    } else {
        // The speaker's IM client is also in another group, where someone raises a hand.
        const QString other = uniqueGroup();
        std::unique_ptr<KcIM> stranger(signIn(OtherUid));
        QVERIFY(stranger);
        // The stranger creates the second group, then the speaker's client joins it beside its own
        // course group.
        joinGroup(stranger.get(), other, true);
        joinGroup(m_speaker->im.get(), other, false);
        if (QTest::currentTestFailed())
            return;
        stranger->sendCustomC2GMsg(other, textOf(handUp(OtherUid)));
        QVERIFY(delivered.wait(WaitMs));
        QCOMPARE(delivered.first().at(0).toString(), other);
    }
    // An empty message sends the marked hand-up alone. Once that is through, everything delivered
    // earlier has been handled, and an unmarked hand-up would be in the list.
    QVERIFY(sendAndSettle(m_listener.get(), m_speaker.get(), QJsonObject()));
    QCOMPARE(markedHandUps(handUps, false), 0);
}

void TstEventHandler::messagesFlowAfterBrokerRestart()
{
    ensurePair();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_speaker && m_listener);
    m_broker.stop();
    // Both clients have to notice the loss first. If one still reported the old link as connected,
    // the wait after the restart could pass before it had reconnected.
    QTRY_VERIFY_WITH_TIMEOUT(!m_speaker->im->isConnected() && !m_listener->im->isConnected(), WaitMs);
    // The clients are not told a new address, so they find the broker again only at the host and
    // port they were given at sign-in.
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(m_speaker->im->isConnected() && m_listener->im->isConnected(), WaitMs);

    // The clients re-subscribe on their own; a hand-up gets through within a few tries.
    QSignalSpy handUps(m_speaker->handler.get(), &KcEventHandler::signalOnReceiveUserHandUp);
    QVERIFY(QTest::qWaitFor(
            [&] {
                // A connected client may not have its subscription back yet, and a message sent in
                // that gap would be lost. So a new hand-up goes out for each try of up to 500 ms
                // until one arrives.
                m_listener->handler->sendEvent(handUp(ListenerUid));
                return handUps.wait(500);
            },
            WaitMs));
    // More than one try may have got through; all of them carry the same message, so checking the
    // first is enough.
    QCOMPARE(handUps.first().first().toJsonObject(), handUp(ListenerUid));
}

// Needs the GUI variant of the test main, because joinWhileWhiteboardOpen asks QGuiApplication for
// the primary screen.
QTEST_MAIN(TstEventHandler)
#include "tst_eventhandler.moc"
