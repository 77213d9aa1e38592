/*
 * Starts a real broker and back end, signs in a speaker and a listener, and checks whose messages
 * the broker lets through. initTestCase() builds what the tests share, and in a fixed order:
 * broker, services, classrooms, then the course group. Intruders are played by KcRawMqttClient,
 * which reports the broker's reason codes, while lesson messages go through the event handlers and
 * are watched with signal spies. Where a test claims that nothing arrived, settleAtListener()
 * first sends a marked message along the same path, so that the claim is not made too early.
 */
#include "kcclassroomservices.h"
#include "kceventhandler.h"
#include "kceventhandlerconstants.h"
#include "kcim.h"
#include "kcimconstants.h"
#include "kcmosquitto.h"
#include "kcrawmqttclient.h"
#include "kctestroots.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"
#include "recordingclassroommanager.h"
#include "recordingvideosourcemanager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace KcEvents;

// The shipped broker configuration, run as the demo runs it, with the back end that issues the
// IM signatures, two signed-in classrooms of one course and a whiteboard relay: only the signed-in
// classroom itself may speak under its user name, strangers stay out, the lesson goes on.
namespace {

// The IM application id the classroom program signs in with, so the topics are the real ones.
constexpr qint64 AppId = 1400318803;
// The longest a step may take; waits end earlier when their condition is met.
constexpr int WaitMs = 15000;
const QString Course = QStringLiteral("880501");
const QString SpeakerUid = QStringLiteral("200101");
const QString ListenerUid = QStringLiteral("200102");
const QString RelayUser = QStringLiteral("wb_relay");
const QString ServicesUser = QStringLiteral("classroom-services");
const QString ProjectName = QStringLiteral("VaronClass");

// 32 random hex digits, new in each run. A value this long does not turn up in a log by chance,
// which the last test depends on when it searches for it.
QString newSecret()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// The envelope around an event. What a test adds goes under the property key, which is also where
// hasMarker() looks.
QJsonObject eventMessage(const char* id, const QJsonObject& property)
{
    return QJsonObject{{QLatin1String(KeyEventId), QLatin1String(id)},
                       {QLatin1String(KeyFrom), QLatin1String(FromPlexRoom)},
                       {QLatin1String(KeyPlatform), QLatin1String(PlatformWindows)},
                       {QLatin1String(KeyProperty), property}};
}

QJsonObject classOver(const QString& uid)
{
    return eventMessage(IdClassOver, QJsonObject{{"uid", uid.toLongLong()}});
}

// The marker is an extra field that travels with the event and tells one hand-up from all others.
QJsonObject handUp(const QString& uid, int marker)
{
    return eventMessage(IdUserHandUp, QJsonObject{{"uid", uid.toLongLong()}, {"isHandup", true}, {"marker", marker}});
}

bool hasMarker(const QSignalSpy& spy, int marker)
{
    for (const QList<QVariant>& arguments : spy) {
        const QJsonObject property = arguments.first().toJsonObject().value(QLatin1String(KeyProperty)).toObject();
        // A missing marker reads as 0. The tests count from 1, so a hand-up without one never
        // matches.
        if (property.value(QStringLiteral("marker")).toInt() == marker)
            return true;
    }
    return false;
}

// Takes the first result of the given request type. -1 means that it carried no error code and -2
// that no such result has come yet, so a polling comparison with 0 simply keeps waiting.
int resultCode(const QSignalSpy& spy, const char* requestType)
{
    for (const QList<QVariant>& arguments : spy) {
        const QJsonObject result = arguments.first().toJsonObject();
        if (result.value(KcIMConstants::KeyRequestType).toString() == QLatin1String(requestType))
            return result.value(KcIMConstants::KeyErrorCode).toInt(-1);
    }
    return -2;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One classroom: its application properties, IM client and event handler.
struct Classroom
{
    explicit Classroom(const QString& uid)
        : uid(uid)
        , sources({QStringLiteral("ID_VIDEO_SCENARIO_TEACHER")}, QStringLiteral("ID_VIDEO_SCENARIO_TEACHER"))
        , manager(&sources)
    {
        properties.setProperty(PropertyUid, uid);
        properties.setProperty(PropertyCourseId, Course);
        properties.setProperty(PropertyIsOnNetCanvas, false);
    }

    QString uid;
    QString sign;
    QObject properties;
    // Declared before manager, which keeps a pointer to it, so that it is also destroyed later.
    RecordingVideoSourceManager sources;
    RecordingClassRoomManager manager;
    std::unique_ptr<KcIM> im;
    // Declared last and so destroyed first, because it works with pointers to the manager, the IM
    // client and the properties above.
    std::unique_ptr<KcEventHandler> handler;
};

} // namespace

// Qt runs initTestCase() first, skips the tests if it fails, and otherwise takes the slots in the
// order of declaration. The tests share the broker and both classrooms, so one that disconnects
// them would break those after it.
class TstBrokerE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void forgedClassOverIsRefused_data();
    void forgedClassOverIsRefused();
    void strangersAreRefused_data();
    void strangersAreRefused();
    void lessonMessagesFlow();
    void oversizedPacketIsRefused();
    void whiteboardNoticesReachTheRelay();
    void deviceEnrolledMeanwhileSignsIn();
    void secretsStayOutOfLogsAndCommandLines();

private:
    QJsonObject get(const QString& path, const QList<QPair<QString, QString>>& query);
    // The back end's IM signature for uid, as the sign-in chain asks for it.
    QString signatureOf(const QString& uid);
    // Signs in with the signature; the Login result code.
    int signIn(KcIM* im, const QString& uid, const QString& sign);
    std::unique_ptr<Classroom> signedInClassroom(const QString& uid);
    // Sends a marked hand-up from the speaker and waits until the listener handled it, so that
    // whatever reached the listener before it has been dispatched.
    bool settleAtListener();

    // Holds the services' log, so it is declared ahead of the services and outlives them.
    KcTestRoots m_roots;
    QNetworkAccessManager m_network;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    // Both passwords are made with the test object and are therefore ready when initTestCase()
    // hands them to the broker and the services.
    QString m_relayPassword = newSecret();
    QString m_servicesPassword = newSecret();
    std::unique_ptr<Classroom> m_speaker;
    std::unique_ptr<Classroom> m_listener;
    // Counts up across all tests and is never reset, so a late hand-up from an earlier test cannot
    // satisfy a later wait.
    int m_marker = 0;
};

void TstBrokerE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    m_broker.useShippedConfig();
    // Accounts must be set before the start. The classrooms are not listed here: they sign in
    // later with the signature that the back end issues.
    m_broker.setUsers({{RelayUser, m_relayPassword}, {ServicesUser, m_servicesPassword}});
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));

    m_services = std::make_unique<KcClassroomServices>();
    // Comes after the broker's start, so the services are pointed at a broker that is already
    // running.
    m_services->useBroker(m_broker, ServicesUser, m_servicesPassword);
    m_services->setLogFile(QDir(m_roots.path()).filePath("classroom-services.log"));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));

    m_speaker = signedInClassroom(SpeakerUid);
    m_listener = signedInClassroom(ListenerUid);
    // Null stands for a failed signature or sign-in; the warning printed on the way tells which.
    QVERIFY(m_speaker && m_listener);

    // The course group as the course-entering action makes it: the speaker creates, the listener joins.
    QSignalSpy speakerResults(m_speaker->im.get(), &KcIM::sigResult);
    m_speaker->handler->joinCourseGroup(0, QString(), 0, QString());
    // The group must exist before the listener asks to join, so the listener's call waits for this
    // result. Both classrooms make the same call; their uid and course information turn it into a
    // create request for one and a join request for the other.
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(speakerResults, KcIMConstants::RequestCreateGroup), 0, WaitMs);
    QSignalSpy listenerResults(m_listener->im.get(), &KcIM::sigResult);
    m_listener->handler->joinCourseGroup(0, QString(), 0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(resultCode(listenerResults, KcIMConstants::RequestJoinGroup), 0, WaitMs);
    // Proves the path from speaker to listener once, before any test relies on it.
    QVERIFY(settleAtListener());
}

void TstBrokerE2e::cleanupTestCase()
{
    // The classrooms go first, while the broker and the services they are connected to still run.
    m_listener.reset();
    m_speaker.reset();
    m_services.reset();
}

QJsonObject TstBrokerE2e::get(const QString& path, const QList<QPair<QString, QString>>& query)
{
    QUrl url(m_services->baseUrl() + path);
    QUrlQuery items;
    items.setQueryItems(query);
    url.setQuery(items);
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The check for a finished reply comes first because wait() only notices a signal that is
    // still to come. A timeout gives an empty object, in which success reads as false, so callers
    // need no separate error path.
    if (!reply->isFinished() && !finished.wait(WaitMs))
        return QJsonObject();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

QString TstBrokerE2e::signatureOf(const QString& uid)
{
    const QJsonObject reply =
        get("/api/im/getsign", {{"uid", uid}, {"postfix", ProjectName}, {"user_status", QStringLiteral("2")}});
    const QJsonObject data = reply.value("data").toObject();
    // A signature counts only if the reply names the same uid; otherwise the result is empty, as
    // for a failed request.
    if (!reply.value("success").toBool() || data.value("identifier").toString() != uid)
        return QString();
    return data.value("imsign").toString();
}

int TstBrokerE2e::signIn(KcIM* im, const QString& uid, const QString& sign)
{
    im->setBrokerHost(m_broker.host());
    im->setBrokerPort(m_broker.port());
    // The spy has to exist before login() so that an early result is not lost.
    QSignalSpy results(im, &KcIM::sigResult);
    im->login(AppId, uid, 0, sign);
    // -1 means that no result came at all, while resultCode() answers -2 if the first one belonged
    // to another request.
    if (!results.wait(WaitMs))
        return -1;
    return resultCode(results, KcIMConstants::RequestLogin);
}

// Gives null on failure instead of using QVERIFY, which can only leave a function that returns
// nothing.
std::unique_ptr<Classroom> TstBrokerE2e::signedInClassroom(const QString& uid)
{
    auto room = std::make_unique<Classroom>(uid);
    room->sign = signatureOf(uid);
    if (room->sign.isEmpty()) {
        qWarning() << "no signature for" << uid;
        return nullptr;
    }
    room->im = std::make_unique<KcIM>();
    const int code = signIn(room->im.get(), uid, room->sign);
    if (code != KcIMConstants::CodeOk) {
        qWarning() << "sign-in of" << uid << "answered" << code << m_broker.output().right(2000);
        return nullptr;
    }
    // The handler is given addresses inside the room. They stay good when the result is returned
    // or stored, because only the owning pointer moves and the Classroom stays where it is on the
    // heap.
    room->handler = std::make_unique<KcEventHandler>(&room->manager, nullptr, room->im.get());
    room->handler->setPropertySource(&room->properties);
    // Both rooms name the speaker in e_code and share the course number; type is 1 for the speaker
    // and 2 for the listener.
    room->handler->setCourseInfo(QJsonObject{{"e_code", SpeakerUid}, {"sc_course_number", Course},
                                             {"type", uid == SpeakerUid ? 1 : 2}});
    return room;
}

bool TstBrokerE2e::settleAtListener()
{
    const int marker = ++m_marker;
    // A new spy for each call, set up before sending, so that earlier hand-ups are not searched.
    QSignalSpy handUps(m_listener->handler.get(), &KcEventHandler::signalOnReceiveUserHandUp);
    m_speaker->handler->sendEvent(handUp(SpeakerUid, marker));
    return QTest::qWaitFor([&] { return hasMarker(handUps, marker); }, WaitMs);
}

void TstBrokerE2e::forgedClassOverIsRefused_data()
{
    QTest::addColumn<QString>("user");

    // Each signs in with its own valid credentials (made at run time).
    QTest::newRow("the signed-in listener") << ListenerUid;
    // A valid account with duties of its own, which still must not extend to speaking for a
    // classroom.
    QTest::newRow("the relay's account") << RelayUser;
    QTest::newRow("the back end's account") << ServicesUser;
}

void TstBrokerE2e::forgedClassOverIsRefused()
{
    QFETCH(QString, user);
    const QString password = user == ListenerUid ? m_listener->sign
                             : user == RelayUser ? m_relayPassword
                                                 : m_servicesPassword;

    KcRawMqttClient forger(m_broker.host(), m_broker.port());
    // Signing in has to succeed, or the refusal below would prove nothing about the topic. The
    // listener's row opens a second connection under a client id of its own, so the classroom's
    // connection is not displaced.
    QCOMPARE(forger.connect(user, password), KcRawMqttClient::Success);

    QSignalSpy classOvers(m_listener->handler.get(), &KcEventHandler::signalOnReceiveClassOver);
    // The class-over under the speaker's user name, where the event handler takes it for the speaker's.
    const QString speakerTopic = QStringLiteral("kcim/%1/group/%2/%3").arg(AppId).arg(Course, SpeakerUid);
    // The topic is kcim/1400318803/group/880501/200101. The body names the speaker as well, so
    // neither gives the forger away and the broker has to judge by the account.
    const QByteArray forged = QJsonDocument(classOver(SpeakerUid)).toJson();
    QCOMPARE(forger.publish(speakerTopic, forged), KcRawMqttClient::NotAuthorized);

    // The genuine hand-up follows the forgery to the same handler. Once it has been handled, a
    // count of 0 means refused and not merely late.
    QVERIFY(settleAtListener());
    QCOMPARE(classOvers.count(), 0);
}

void TstBrokerE2e::strangersAreRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // An empty user makes the client send no credentials at all, unlike the row with an empty
    // password, which does name a user.
    QTest::newRow("anonymous") << QString() << QString();
    QTest::newRow("speaker, wrong password") << SpeakerUid << QStringLiteral("not-the-signature");
    QTest::newRow("speaker, empty password") << SpeakerUid << QString();
    // The word listener is a placeholder: the test replaces it with the listener's real signature.
    // The row thus offers a valid secret under the wrong name.
    QTest::newRow("speaker with the listener's signature") << SpeakerUid << QStringLiteral("listener");
    QTest::newRow("unknown user") << QStringLiteral("299999") << QStringLiteral("listener");
    QTest::newRow("relay, wrong password") << RelayUser << QStringLiteral("guess");
}

void TstBrokerE2e::strangersAreRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    if (password == QLatin1String("listener"))
        password = m_listener->sign;

    KcRawMqttClient stranger(m_broker.host(), m_broker.port());
    const int reason = stranger.connect(user, password);
    // Either refusal will do, but -1 will not: a broker that is down or silent must not pass for
    // one that refuses.
    QVERIFY2(reason == KcRawMqttClient::BadUserNameOrPassword || reason == KcRawMqttClient::NotAuthorized,
             qPrintable(QStringLiteral("the broker answered %1").arg(reason)));
}

void TstBrokerE2e::lessonMessagesFlow()
{
    // The listener raises its hand, the speaker ends the class: both under their own names.
    const int marker = ++m_marker;
    // This is the direction that settleAtListener() does not cover, from the listener to the
    // speaker.
    QSignalSpy handUps(m_speaker->handler.get(), &KcEventHandler::signalOnReceiveUserHandUp);
    m_listener->handler->sendEvent(handUp(ListenerUid, marker));
    QTRY_VERIFY_WITH_TIMEOUT(hasMarker(handUps, marker), WaitMs);

    QSignalSpy classOvers(m_listener->handler.get(), &KcEventHandler::signalOnReceiveClassOver);
    m_speaker->handler->sendEvent(classOver(SpeakerUid));
    // The counterpart of the forged class-over: the same message, sent by the speaker's own
    // client, does arrive.
    QTRY_COMPARE_WITH_TIMEOUT(classOvers.count(), 1, WaitMs);
}

// The shipped broker takes no packet over 256 KiB (its sender is disconnected); messages of the
// size the system sends pass.
void TstBrokerE2e::oversizedPacketIsRefused()
{
    // The listener's own topic, where it may publish, so that size is the only ground for a
    // refusal.
    const QString ownTopic = QStringLiteral("kcim/%1/group/%2/%3").arg(AppId).arg(Course, ListenerUid);
    KcRawMqttClient member(m_broker.host(), m_broker.port());
    QCOMPARE(member.connect(ListenerUid, m_listener->sign), KcRawMqttClient::Success);
    // 300 * 1024 is 307200 bytes against a limit of 262144. The connection closes without an
    // acknowledgement, which ends the wait early and makes publish() return -1.
    QVERIFY(member.publish(ownTopic, QByteArray(300 * 1024, 'x')) < 0);

    // A new client is needed because the first one has lost its connection.
    KcRawMqttClient again(m_broker.host(), m_broker.port());
    QCOMPARE(again.connect(ListenerUid, m_listener->sign), KcRawMqttClient::Success);
    const int reason = again.publish(ownTopic, QByteArray(KcIMConstants::MaxMessageBytes, 'y'));
    // Both codes mean that the broker accepted the message; the second adds that nobody was
    // subscribed to the topic.
    QVERIFY2(reason == KcRawMqttClient::Success || reason == KcRawMqttClient::NoMatchingSubscribers,
             qPrintable(QString::number(reason)));
}

void TstBrokerE2e::whiteboardNoticesReachTheRelay()
{
    KcWebDataSettings settings;
    settings.serviceUrl = m_services->baseUrl();
    settings.brokerHost = m_broker.host();
    settings.brokerPort = m_broker.port();
    settings.brokerUser = RelayUser;
    settings.brokerPassword = m_relayPassword;
    settings.reconnectIntervalMs = 1000;
    settings.storeFolder = m_roots.path();
    KcWebDataCommunite relay(settings);
    // Reaches the relay's inner client, whose signal tells when the subscription is in force.
    auto* mqtt = relay.findChild<MqttClient*>();
    QVERIFY(mqtt);
    QSignalSpy subscribed(mqtt, &MqttClient::subscribed);
    relay.setRoomID(Course);
    // The announcement must not be triggered before this point, since a message published ahead of
    // the subscription would not reach the relay.
    QTRY_COMPARE_WITH_TIMEOUT(subscribed.count(), 1, WaitMs);
    QCOMPARE(subscribed.first().first().toString(), Course);

    // A batch stored by another classroom: the back end announces its number on the room's topic.
    QSignalSpy announced(&relay, &KcWebDataCommunite::sigIndexUpdate);
    QNetworkRequest serial(QUrl(m_services->baseUrl() + "/getserialnumber"));
    std::unique_ptr<QNetworkReply> serialReply(m_network.get(serial));
    // The spy can be created this late because the reply finishes in the event loop, which has not
    // run since the request was made.
    QVERIFY(QSignalSpy(serialReply.get(), &QNetworkReply::finished).wait(WaitMs));
    bool ok = false;
    const qint64 seq = serialReply->readAll().trimmed().toLongLong(&ok);
    // The body is a bare number, not JSON, so get() does not suit this request.
    QVERIFY(ok);
    const QJsonObject stored = get("/setmsg", {{"curseq", QString::number(seq)},
                                               {"content", QStringLiteral("[{\"m_type\":\"D\"}]")},
                                               {"room", Course}});
    QVERIFY(stored.value("success").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!announced.isEmpty(), WaitMs);
    // The relay reports the very number under which the batch was stored.
    QCOMPARE(announced.first().first().toLongLong(), seq);
}

void TstBrokerE2e::deviceEnrolledMeanwhileSignsIn()
{
    // Enrolment answers the new device id; the device information names its uid.
    const QJsonObject enrolled =
        get("/api/equipment/register", {{"school_id", "1001"}, {"name", "Room 12"}, {"number", "30"}});
    QVERIFY2(enrolled.value("success").toBool(), QJsonDocument(enrolled).toJson().constData());
    // Two replies use the key e_code for different things: here it is the device id, in the device
    // information below it is the uid that signs in.
    const QString deviceId = enrolled.value("data").toObject().value("e_code").toString();
    const QJsonObject device = get("/api/equipment/equipinfo", {{"e_code", deviceId}});
    const QString uid = device.value("data").toObject().value("e_code").toString();
    QVERIFY(!uid.isEmpty());

    const QString sign = signatureOf(uid);
    QVERIFY(!sign.isEmpty());
    // Right after the reply, as the sign-in chain does.
    KcIM im;
    // This uid did not exist when the broker started, so its account has to take effect in the
    // running broker, and without delay.
    QCOMPARE(signIn(&im, uid, sign), KcIMConstants::CodeOk);
    // The classrooms signed in before stay connected.
    QVERIFY(m_speaker->im->isConnected() && m_listener->im->isConnected());
}

void TstBrokerE2e::secretsStayOutOfLogsAndCommandLines()
{
    // Declared last, this test sees the traces of all sign-ins before it, the refused ones
    // included.
    const QList<QByteArray> secrets{m_speaker->sign.toUtf8(), m_listener->sign.toUtf8(), m_relayPassword.toUtf8(),
                                    m_servicesPassword.toUtf8()};
    const QByteArray servicesLog = readFile(QDir(m_roots.path()).filePath("classroom-services.log"));
    const QByteArray brokerLog = m_broker.output().toUtf8();
    // Linux keeps the arguments of a running process here, separated by zero bytes, which
    // QByteArray holds without cutting the text short.
    const QByteArray commandLine = readFile(QStringLiteral("/proc/%1/cmdline").arg(m_services->processId()));
    // The three positive checks show that each text was really read: an empty one would contain no
    // secret either.
    QVERIFY(servicesLog.contains("broker account of user " + SpeakerUid.toUtf8()));
    QVERIFY(brokerLog.contains("u'" + SpeakerUid.toUtf8() + "'"));
    QVERIFY(commandLine.contains("--mqtt-password-file"));
    for (const QByteArray& secret : secrets) {
        QVERIFY(!servicesLog.contains(secret));
        QVERIFY(!brokerLog.contains(secret));
        QVERIFY(!commandLine.contains(secret));
        // The broker's password file must not hold the secrets in plain form, neither the fixed
        // accounts' nor the classrooms'.
        QVERIFY(!readFile(m_broker.passwordFile()).contains(secret));
    }
}

QTEST_MAIN(TstBrokerE2e)

#include "tst_broker_e2e.moc"
