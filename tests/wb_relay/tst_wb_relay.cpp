/*
 * Runs the whiteboard relay against an MQTT broker and a classroom HTTP service that are set up
 * once and shared by the tests. A typical test enters a room of its own, sends numbered messages,
 * then compares the relay's signals with the batches the service stored and the requests it
 * recorded. Faults armed at the service delay, refuse or garble chosen answers, and cleanup()
 * disarms them after each test. The recorded requests and the captured log grow over the whole
 * run, so request counts are compared with an earlier reading, and a few checks depend on the
 * order in which the slots are declared.
 */
#include "jsonmessagequeue.h"
#include "kcclassroomservices.h"
#include "kclocalstore.h"
#include "kcmosquitto.h"
#include "kctestroots.h"
#include "kcwebdatacommunite.h"
#include "kcwebdatasettings.h"
#include "mqttclient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Upper bound for things that must happen. A wait ends as soon as its signal or condition comes,
// so the full 20 seconds are spent only when something is missing. Checks that nothing happens use
// their own short waits instead.
constexpr int WaitMs = 20000;
// A wait that a relay's thread sits in unless it is woken (a number request, a retry delay), and
// the bound its destruction must keep: far below, so that only a thread left waiting misses it.
constexpr int UnwokenWaitMs = 30000;
// Six times shorter than UnwokenWaitMs, which leaves room for a slow machine while a thread that
// sleeps through its whole wait still exceeds it clearly.
constexpr int DestructionBoundMs = 5000;

const QString RelayUser = QStringLiteral("wb-relay-user");
const QString RelayPassword = QStringLiteral("wb-relay-pw-31415");
const QString ServicesUser = QStringLiteral("wb-services");
const QString ServicesPassword = QStringLiteral("wb-services-pw-27182");

// Every log line of the run, to prove that no secret reaches the log.
QMutex g_logMutex;
// Shared by the threads that log, so it is read and written only under g_logMutex.
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

// Replaces the process-wide Qt message handler and may be called from several threads at once. The
// line is stored first and then passed on, so the normal test output stays complete.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The inner block releases the mutex before the line is passed on, so other threads that
        // log do not wait for the previous handler's output.
        QMutexLocker locker(&g_logMutex);
        g_logLines.append(message);
    }
    // The handler is already active while qInstallMessageHandler() is still returning the old one,
    // so a line logged in that moment finds this pointer null.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Gives a test a room that no other test has used, since stored batches and recorded requests stay
// in the shared service. Twelve hex digits after "room-" contain neither a slash nor a wildcard,
// so the name is also valid as a single MQTT topic level.
QString uniqueRoom()
{
    return QStringLiteral("room-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// One outgoing message as the event centre builds it; the stroke carries characters that must
// survive the query encoding.
QJsonObject envelope(int localNum, const QString& room)
{
    // In a query string a bare "&" would end the value, "#" would start the fragment, "+" could
    // turn into a space and "%20" could be decoded once too often. The non-Latin letter checks the
    // UTF-8 step.
    const QJsonObject stroke{{"m_type", "D"}, {"x", 10.5}, {"y", 20.25}, {"uid", "1001"},
                             {"oid", QStringLiteral("o&1+2=3#%20\u4e2d/?")}, {"Color", "#ff0000"}};
    // localNum is what the tests recognise a message by; the other fields are constant apart from
    // the room, so two envelopes with the same number and room compare equal.
    return QJsonObject{{"roomid", room},          {"senderUid", 1001},        {"localNum", localNum},
                       {"canvasWidth", 1920.0},   {"canvasHeight", 1080.0},
                       {"strokeData", QJsonObject{{"cmdarr", QJsonArray{stroke}}}}};
}

// The "localNum" of every envelope in the batch texts, in number order.
QList<int> localNumbers(const QMap<qint64, QString>& batches)
{
    // QMap iterates in ascending key order, so the result shows the order of the service's
    // numbers, not the order of arrival. A message stored twice appears twice. A text that is no
    // JSON array adds nothing, and an envelope without a localNum counts as 0.
    QList<int> numbers;
    for (const QString& text : batches) {
        const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
        for (const QJsonValue& value : array)
            numbers.append(value.toObject().value("localNum").toInt());
    }
    return numbers;
}

// Both ends are included: range(1, 3) gives 1, 2, 3. With last below first the list is empty.
QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int i = first; i <= last; ++i)
        numbers.append(i);
    return numbers;
}

// Reads the first argument of each recorded emission, in emission order, so it suits signals whose
// first argument is the batch number. Duplicates are kept, which lets a comparison catch a number
// that was reported twice.
QList<qint64> numbersOf(const QSignalSpy& spy)
{
    QList<qint64> numbers;
    for (const QList<QVariant>& arguments : spy)
        numbers.append(arguments.first().toLongLong());
    return numbers;
}

QByteArray httpGet(const QUrl& url)
{
    // The reply is declared after its manager and is therefore destroyed first. It removes itself
    // from the manager's children, so it is not deleted a second time.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The wait spins an event loop, so other events of this thread are handled during the request.
    // A timeout yields an empty array, which callers then parse to an empty JSON object, so it
    // reads as "no success" or "no data".
    if (!reply->isFinished() && !finished.wait(WaitMs))
        return QByteArray();
    return reply->readAll();
}

// A server that answers every request with one canned body, and keeps the request lines.
class CannedHttpServer : public QObject
{
public:
    // Call it before url(), because port 0 lets the system choose a free port that is known only
    // once the server listens. The body is read when a request is complete, so it has to be set
    // before the client asks.
    bool listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so the bytes are collected per socket until
                    // the blank line that ends the headers. With "GET /a HT" first and the rest
                    // later, the first call just returns.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    requestLines.append(QString::fromLatin1(m_pending[socket].left(m_pending[socket].indexOf("\r\n"))));
                    // Dropped before the answer is written, so the table does not keep entries for
                    // sockets that later delete themselves.
                    m_pending.remove(socket);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so the client still
                    // receives the whole body.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QByteArray body;
    QStringList requestLines;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

} // namespace

// QtTest runs the private slots in the order of their declaration and calls cleanup() after each
// function, or after each row of its data table. Moving a slot can therefore change what the
// shared request list and log contain when another one looks at them.
class TstWbRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void queueBatchesAndCapacity();
    void settingsFile_data();
    void settingsFile();
    void topicMap();
    void batchesReachTheOtherRelay();
    void ownNumbersWithFilterOff();
    void roomLifecycle();
    void serviceFailuresLoseNothing_data();
    void serviceFailuresLoseNothing();
    void fetchFailures_data();
    void fetchFailures();
    void rangeAnswers_data();
    void rangeAnswers();
    void fullQueueRefusesAndKeepsTheRest();
    void roomSwitchKeepsQueuedBatchesInTheirRoom();
    void fetchOfALeftRoomIsDropped_data();
    void fetchOfALeftRoomIsDropped();
    void answerNotTakenBeforeAnExitIsDropped();
    void brokerRestartResumesNotifications();
    void roomEnteredWhileTheBrokerIsAway();
    void destructionEndsThreads_data();
    void destructionEndsThreads();
    void localStore_data();
    void localStore();
    void storeUnderTheDataRoot();
    void secretsNeverLogged();
    void serviceRefusesAnOversizedRequest();
    void serviceRefusesRoomsThatAreNoTopicLevel_data();
    void serviceRefusesRoomsThatAreNoTopicLevel();

private:
    KcWebDataSettings relaySettings() const;
    std::unique_ptr<KcWebDataCommunite> enteredRelay(const QString& room, const KcWebDataSettings& settings);
    std::unique_ptr<KcWebDataCommunite> enteredRelay(const QString& room) { return enteredRelay(room, relaySettings()); }
    // Stores one batch through the relay and waits for the number the service gave it; -1 if none came.
    qint64 storeBatch(KcWebDataCommunite& relay, int localNum, const QString& room);
    // The count says how many requests the fault applies to, so with the default of 1 the next
    // attempt is answered normally.
    bool setFault(const QString& endpoint, const QString& mode, int count = 1, int ms = 0);
    QMap<qint64, QString> storedBatches(const QString& room);
    // The setmsg requests of the room, oldest first.
    QList<QJsonObject> posts(const QString& room) const;
    // Counts over all rooms and the whole run, so take a reading before the action and compare
    // with it instead of expecting a fixed number.
    int requestCount(const QString& path) const;

    // Members are destroyed in reverse order: the service goes before the broker it announces
    // through, and the folder that holds their files goes last.
    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
};

// The order matters: the log handler comes first so that the start-up lines are captured too, and
// the broker must be running before the service is pointed at it.
void TstWbRelay::initTestCase()
{
    QVERIFY(m_roots.isValid());
    g_previousHandler = qInstallMessageHandler(captureLog);

    // The relay and the service log in as different users, so the log check can look for the
    // relay's credentials on their own.
    m_broker.setUsers({{RelayUser, RelayPassword}, {ServicesUser, ServicesPassword}});
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));

    m_services = std::make_unique<KcClassroomServices>();
    m_services->useBroker(m_broker, ServicesUser, ServicesPassword, KcClassroomServices::BrokerRole::Announce);
    m_services->setLogFile(QDir(m_roots.path()).filePath("classroom-services.log"));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
}

// Clears the faults of every endpoint, whether they were used up or not. Without it a fault armed
// with a count of -1, as destructionEndsThreads() does, would spill over into the next row or
// test.
void TstWbRelay::cleanup()
{
    QVERIFY(setFault("*", "none"));
}

void TstWbRelay::cleanupTestCase()
{
    // The service ends while the capturing handler is still installed and the broker still runs;
    // only then does the previous handler come back.
    m_services.reset();
    qInstallMessageHandler(g_previousHandler);
}

// The delays are short so that failures and retries take fractions of a second. The fault times in
// the tests are chosen around them: a 600 ms delay stays below serialTimeoutMs and is waited out,
// while 2500 ms exceeds it and forces a new attempt. Change these values and the fault times
// together.
KcWebDataSettings TstWbRelay::relaySettings() const
{
    KcWebDataSettings settings;
    settings.serviceUrl = m_services->baseUrl();
    settings.brokerHost = m_broker.host();
    settings.brokerPort = m_broker.port();
    settings.brokerUser = RelayUser;
    settings.brokerPassword = RelayPassword;
    settings.serialTimeoutMs = 1000;
    settings.postTimeoutMs = 1500;
    settings.fetchTimeoutMs = 1500;
    settings.retryDelayMs = 50;
    settings.retryMaxDelayMs = 200;
    settings.networkRestartDelayMs = 100;
    settings.reconnectIntervalMs = 1000;
    settings.storeFolder = QDir(m_roots.path()).filePath("store");
    return settings;
}

// A relay in the room whose subscription the broker granted.
qint64 TstWbRelay::storeBatch(KcWebDataCommunite& relay, int localNum, const QString& room)
{
    // The spy has to exist before the message is sent, or a quick answer would go unrecorded. A
    // refused message gives -1 as well, so callers check for a number of at least 0.
    QSignalSpy index(&relay, &KcWebDataCommunite::sigNewIndex);
    if (!relay.mSendDataToServer(envelope(localNum, room)) || !index.wait(WaitMs))
        return -1;
    return index.first().first().toLongLong();
}

std::unique_ptr<KcWebDataCommunite> TstWbRelay::enteredRelay(const QString& room, const KcWebDataSettings& settings)
{
    auto relay = std::make_unique<KcWebDataCommunite>(settings);
    // Relies on the relay keeping its MQTT client as a child object; that is how the test can
    // watch the subscription without an accessor in the relay.
    auto* mqtt = relay->findChild<MqttClient*>();
    if (!mqtt)
        return nullptr;
    QSignalSpy subscribed(mqtt, &MqttClient::subscribed);
    relay->setRoomID(room);
    // The topic is the bare room name. Waiting for the granted subscription matters because a
    // number announced before it would be missed, and the test would then wait in vain. Null is
    // returned on failure, so callers must check the pointer.
    if (!subscribed.wait(WaitMs) || subscribed.first().first().toString() != room)
        return nullptr;
    return relay;
}

bool TstWbRelay::setFault(const QString& endpoint, const QString& mode, int count, int ms)
{
    // Faults are armed over HTTP at the service itself. The result is true only when the service
    // confirms, so an unreachable service or an unreadable answer makes the calling test fail at
    // once.
    QUrl url(m_services->baseUrl() + "/_test/faults");
    QUrlQuery query;
    query.addQueryItem("endpoint", endpoint);
    query.addQueryItem("mode", mode);
    query.addQueryItem("count", QString::number(count));
    query.addQueryItem("ms", QString::number(ms));
    url.setQuery(query);
    return QJsonDocument::fromJson(httpGet(url)).object().value("success").toBool();
}

QMap<qint64, QString> TstWbRelay::storedBatches(const QString& room)
{
    // The room is percent-encoded by hand and the URL is parsed as already encoded, so special
    // characters are not interpreted a second time. The range from 0 to -1 covers all stored
    // numbers. This is the endpoint the relay fetches from, so a call here also raises
    // requestCount("/getmsg") and can use up a fault meant for the relay.
    const QUrl url = QUrl::fromEncoded(m_services->baseUrl().toUtf8() + "/getmsg?start_curseq=0&end_curseq=-1&room="
                                       + QUrl::toPercentEncoding(room));
    const QJsonObject data = QJsonDocument::fromJson(httpGet(url)).object().value("data").toObject();
    QMap<qint64, QString> batches;
    // The keys are numbers written as text, which a JSON object sorts as text: "10" before "9".
    // Converting them before the insert gives numeric order, and with it the order of sending.
    for (auto it = data.begin(); it != data.end(); ++it)
        batches.insert(it.key().toLongLong(), it.value().toString());
    return batches;
}

QList<QJsonObject> TstWbRelay::posts(const QString& room) const
{
    QList<QJsonObject> found;
    // Each attempt is listed, the refused and repeated ones included. The size therefore equals
    // the number of batches only in tests without a fault on setmsg.
    for (const QJsonObject& request : m_services->receivedRequests()) {
        const QJsonObject params = request.value("params").toObject();
        if (request.value("path").toString() == "/setmsg" && params.value("room").toString() == room)
            found.append(params);
    }
    return found;
}

int TstWbRelay::requestCount(const QString& path) const
{
    int count = 0;
    for (const QJsonObject& request : m_services->receivedRequests())
        count += request.value("path").toString() == path ? 1 : 0;
    return count;
}

// Seven messages show the batch limit: the first take returns five, the second the remaining two.
// Taking a batch does not free its places, so release(7) has to give back both before the capacity
// can be checked from an empty queue.
void TstWbRelay::queueBatchesAndCapacity()
{
    JsonMessageQueue queue(200);
    for (int i = 0; i < 7; ++i)
        QVERIFY(queue.tryPut(envelope(i, "q")));
    int count = 0;
    const QString first = queue.takeBatch(&count);
    QCOMPARE(count, 5);
    QCOMPARE(QJsonDocument::fromJson(first.toUtf8()).array().size(), 5);
    QCOMPARE(queue.takeBatch(&count).isEmpty(), false);
    QCOMPARE(count, 2);
    queue.release(7);

    QVERIFY(queue.tryPut(envelope(1, "q")));
    const QString single = queue.takeBatch(&count);
    QCOMPARE(count, 1);
    // A batch of one must still be an array, because the receiving side parses every batch as a
    // list.
    const QJsonDocument singleDocument = QJsonDocument::fromJson(single.toUtf8());
    QVERIFY(singleDocument.isArray());
    QCOMPARE(singleDocument.array().size(), 1);
    QCOMPARE(singleDocument.array().first().toObject(), envelope(1, "q"));
    queue.release(1);

    // Full: refused at once; taken places come back only when released.
    for (int i = 0; i < 200; ++i)
        QVERIFY(queue.tryPut(envelope(i, "q")));
    QVERIFY(!queue.tryPut(envelope(200, "q")));
    // Five messages are taken but not yet released, so they still count against the 200 and the
    // next put is refused. After the release exactly five more fit, and the sixth is refused.
    queue.takeBatch(&count);
    QCOMPARE(count, 5);
    QVERIFY(!queue.tryPut(envelope(200, "q")));
    queue.release(count);
    for (int i = 0; i < 5; ++i)
        QVERIFY(queue.tryPut(envelope(200 + i, "q")));
    QVERIFY(!queue.tryPut(envelope(205, "q")));

    // close() wakes a taker blocked on an empty queue.
    JsonMessageQueue empty(10);
    // Starts at -1 so that the final 0 proves takeBatch() wrote a count. The main thread reads it
    // only after the taker has ended, so the two threads do not race for it.
    int taken = -1;
    std::unique_ptr<QThread> taker(QThread::create([&] { empty.takeBatch(&taken); }));
    taker->start();
    // Gives the thread time to reach its blocking wait; otherwise close() might come first and the
    // wake-up itself would not be exercised.
    QTest::qWait(50);
    empty.close();
    QVERIFY(taker->wait(WaitMs));
    QCOMPARE(taken, 0);
    QJsonObject object;
    QVERIFY(!empty.takeOne(&object));
}

void TstWbRelay::settingsFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("serviceUrl");
    QTest::addColumn<int>("brokerPort");
    QTest::addColumn<int>("serialTimeoutMs");
    QTest::addColumn<QString>("password");

    // The trailing slash is expected to be cut off, since the paths appended to the address begin
    // with one. The password is quoted because a semicolon would otherwise begin a comment in an
    // INI file.
    QTest::newRow("all keys") << QByteArray("[wbrelay]\nserviceUrl=http://127.0.0.1:1234/\nbrokerPort=4321\n"
                                            "brokerPassword=\"a,b;c\"\nserialTimeoutMs=777\n")
                              << "http://127.0.0.1:1234" << 4321 << 777 << "a,b;c";
    // QSettings reads an unquoted comma as a list separator, so the value arrives as the two
    // entries "x" and "y" and has to be joined again. Keys missing from the file keep their
    // defaults.
    QTest::newRow("unquoted comma") << QByteArray("[wbrelay]\nbrokerPassword=x,y\n") << "http://127.0.0.1:18080" << 1883
                                    << 3000 << "x,y";
    // One kind of bad value per key: a scheme that is not HTTP, a port above 65535 and text
    // instead of a number. Cut to 16 bits, 70000 would become 4464, so the default of 1883 proves
    // that the range is checked first.
    QTest::newRow("bad values keep defaults")
            << QByteArray("[wbrelay]\nserviceUrl=ftp://host\nbrokerPort=70000\nserialTimeoutMs=soon\n")
            << "http://127.0.0.1:18080" << 1883 << 3000 << "";
    // A null array, unlike an empty one, tells the test to create no file at all.
    QTest::newRow("no file") << QByteArray() << "http://127.0.0.1:18080" << 1883 << 3000 << "";
}

void TstWbRelay::settingsFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, serviceUrl);
    QFETCH(int, brokerPort);
    QFETCH(int, serialTimeoutMs);
    QFETCH(QString, password);

    const QString path = QDir(m_roots.path()).filePath(QStringLiteral("wbrelay-%1.ini").arg(QTest::currentDataTag()).replace(' ', '-'));
    // The "no file" row needs the path to be really absent, and the other rows must not read an
    // old file.
    QFile::remove(path);
    if (!ini.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds a password, so access is narrowed to the owner before the content is
        // written.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(ini);
    }
    qputenv("KC_WBRELAY_INI", path.toUtf8());
    const KcWebDataSettings settings = KcWebDataSettings::fromDefaultFile();
    // Unset before the comparisons, because a failed QCOMPARE leaves the function at once and the
    // variable would stay set for later tests. The file was closed by the end of its block, so its
    // content was on disk when the settings were read.
    qunsetenv("KC_WBRELAY_INI");
    QCOMPARE(settings.serviceUrl, serviceUrl);
    QCOMPARE(int(settings.brokerPort), brokerPort);
    QCOMPARE(settings.serialTimeoutMs, serialTimeoutMs);
    QCOMPARE(settings.brokerPassword, password);
    // Neither key appears in the rows, so both must keep their defaults.
    // fullQueueRefusesAndKeepsTheRest() counts on the capacity of 200.
    QCOMPARE(settings.reconnectIntervalMs, 5000);
    QCOMPARE(settings.queueCapacity, 200);
}

void TstWbRelay::topicMap()
{
    KcWebDataSettings settings = relaySettings();
    MqttClient client(settings);
    // An empty topic and topics with wildcards are refused before they enter the map. A wildcard
    // subscription would bring in the numbers of other rooms.
    for (const QString& bad : {QString(), QStringLiteral("a/+"), QStringLiteral("#"), QStringLiteral("x#")})
        client.subscribeTopic(bad, 2);
    QVERIFY(client.topics().isEmpty());

    QSignalSpy subscribed(&client, &MqttClient::subscribed);
    const QString room = uniqueRoom();
    // Subscribed before there is a connection: the topic is remembered and sent to the broker once
    // the connection stands.
    client.subscribeTopic(room, 2);
    client.connectToBroker();
    QVERIFY(subscribed.wait(WaitMs));
    // Repeating a known topic must neither add an entry nor cause a second subscribed signal,
    // which the size of 2 below confirms.
    client.subscribeTopic(room, 2);
    const QString second = uniqueRoom();
    client.subscribeTopic(second, 2);
    // The broker answers in order: once the second topic is granted, a repeated first one would be too.
    QTRY_COMPARE_WITH_TIMEOUT(subscribed.size(), 2, WaitMs);
    QCOMPARE(subscribed.at(0).first().toString(), room);
    QCOMPARE(subscribed.at(1).first().toString(), second);
    QCOMPARE(client.topics().size(), 2);
    QCOMPARE(client.topics().value(room), quint8(2));
    client.unsubscribeTopic(room);
    QCOMPARE(client.topics().keys(), QStringList{second});
}

// Follows eight messages from one relay through the service to another and back out of a fetch.
// The receiver enters first, so that it is already subscribed when the first number is announced.
void TstWbRelay::batchesReachTheOtherRelay()
{
    const QString room = uniqueRoom();
    auto receiver = enteredRelay(room);
    QVERIFY(receiver);
    auto sender = enteredRelay(room);
    QVERIFY(sender);
    QSignalSpy senderIndex(sender.get(), &KcWebDataCommunite::sigNewIndex);
    QSignalSpy senderUpdates(sender.get(), &KcWebDataCommunite::sigIndexUpdate);
    QSignalSpy receiverUpdates(receiver.get(), &KcWebDataCommunite::sigIndexUpdate);

    // The first message keeps the sending thread in its number request while seven more queue up.
    const int numbersBefore = requestCount("/getserialnumber");
    // 600 ms is below the relay's 1000 ms number timeout, so the held request still succeeds and
    // no retry disturbs the counts.
    QVERIFY(setFault("getserialnumber", "delay", 1, 600));
    QVERIFY(sender->mSendDataToServer(envelope(0, room)));
    QTRY_VERIFY_WITH_TIMEOUT(requestCount("/getserialnumber") > numbersBefore, WaitMs);
    for (int i = 1; i <= 7; ++i)
        QVERIFY(sender->mSendDataToServer(envelope(i, room)));

    QTRY_COMPARE_WITH_TIMEOUT(senderIndex.size(), 3, WaitMs);
    const QList<QJsonObject> sent = posts(room);
    QCOMPARE(sent.size(), 3);
    QList<int> sizes;
    QJsonArray all;
    for (const QJsonObject& post : sent) {
        const QJsonArray batch = QJsonDocument::fromJson(post.value("content").toString().toUtf8()).array();
        sizes.append(batch.size());
        for (const QJsonValue& value : batch)
            all.append(value);
    }
    // The first message left the queue alone because the others came after it was taken. The seven
    // waiting ones are then split at the limit of five: 5 and 2. Together that makes three posts
    // and three numbers.
    QCOMPARE(sizes, (QList<int>{1, 5, 2}));
    QCOMPARE(all.size(), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(all.at(i).toObject(), envelope(i, room));

    const QList<qint64> numbers = numbersOf(senderIndex);
    // Compares the whole lists, so a number that is missing, doubled or out of order fails the
    // test.
    QTRY_COMPARE_WITH_TIMEOUT(numbersOf(receiverUpdates), numbers, WaitMs);

    // The sender's own numbers stay silent: once it sees a later number of the other relay, the
    // broker has delivered its own ones before.
    const qint64 receiverNumber = storeBatch(*receiver, 100, room);
    QVERIFY(receiverNumber >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(numbersOf(senderUpdates), QList<qint64>{receiverNumber}, WaitMs);
    QCOMPARE(numbersOf(receiverUpdates), numbers);

    // A fetch returns the stored texts once.
    QSignalSpy ready(receiver.get(), &KcWebDataCommunite::sigNewDataReady);
    receiver->mUpdateData(numbers.first(), numbers.last());
    QVERIFY(ready.wait(WaitMs));
    QCOMPARE(ready.first().first().toBool(), true);
    const QMap<qint64, QString> fetched = receiver->mReceiveData();
    QCOMPARE(fetched.keys(), numbers);
    // The texts must equal what was posted character by character, which shows that the awkward
    // characters of the stroke survived both directions.
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(fetched.value(numbers.at(i)), sent.at(i).value("content").toString());
    // Taking the data hands it over, so a second call finds nothing and a batch cannot be applied
    // twice.
    QVERIFY(receiver->mReceiveData().isEmpty());
}

// The counterpart to the silence checked above: with the filter off, the relay reports the
// announcement of its own batch, under the same number that sigNewIndex gave.
void TstWbRelay::ownNumbersWithFilterOff()
{
    const QString room = uniqueRoom();
    auto relay = enteredRelay(room);
    QVERIFY(relay);
    relay->setFilterMsg(false);
    QSignalSpy index(relay.get(), &KcWebDataCommunite::sigNewIndex);
    QSignalSpy updates(relay.get(), &KcWebDataCommunite::sigIndexUpdate);
    QVERIFY(relay->mSendDataToServer(envelope(1, room)));
    QVERIFY(index.wait(WaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(numbersOf(updates), numbersOf(index), WaitMs);
}

void TstWbRelay::roomLifecycle()
{
    // Before the first room the relay is active: the message goes out with an empty room, which
    // the service refuses as no room it could announce; the relay drops it and goes on.
    KcWebDataSettings settings = relaySettings();
    auto relay = std::make_unique<KcWebDataCommunite>(settings);
    QVERIFY(relay->isActive());
    QVERIFY(relay->mSendDataToServer(envelope(1, QString())));
    QTRY_VERIFY_WITH_TIMEOUT(!posts(QString()).isEmpty(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(relay->pendingMessages(), 0, WaitMs);
    // Exactly one post shows that this refusal is final, unlike the passing failures the relay
    // retries. The count covers the whole run, so a test that posts with an empty room, such as
    // serviceRefusesRoomsThatAreNoTopicLevel(), has to stay after this one.
    QCOMPARE(posts(QString()).size(), 1);

    // After leaving, messages and fetches are refused until a room is entered again.
    const QString room = uniqueRoom();
    relay->setRoomID(room);
    relay->exitRoom(room);
    QVERIFY(!relay->isActive());
    QVERIFY(!relay->mSendDataToServer(envelope(2, room)));
    const int fetchesBefore = requestCount("/getmsg");
    QSignalSpy ready(relay.get(), &KcWebDataCommunite::sigNewDataReady);
    relay->mUpdateData(0, -1);
    // Expects silence, so the wait is short. The unchanged request count then proves that the
    // fetch was not even sent, rather than merely left unanswered.
    QVERIFY(!ready.wait(300));
    QCOMPARE(requestCount("/getmsg"), fetchesBefore);

    relay->setRoomID(room);
    QVERIFY(relay->mSendDataToServer(envelope(3, room)));
    // Only number 3 is stored: the message refused after the exit was not kept for later.
    QTRY_COMPARE_WITH_TIMEOUT(localNumbers(storedBatches(room)), QList<int>{3}, WaitMs);
}

// Each fault lasts for a limited number of requests, after which the service works again and the
// relay has to catch up. The two delay rows exceed the relay's timeouts: 2500 ms against 1000 ms
// for a number and 3000 ms against 1500 ms for a post.
void TstWbRelay::serviceFailuresLoseNothing_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("ms");

    QTest::newRow("unreadable number") << "getserialnumber" << "garbage" << 3 << 0;
    QTest::newRow("number request fails") << "getserialnumber" << "error" << 2 << 0;
    QTest::newRow("silent number service") << "getserialnumber" << "delay" << 1 << 2500;
    QTest::newRow("success false") << "setmsg" << "refuse" << 2 << 0;
    QTest::newRow("post fails") << "setmsg" << "error" << 2 << 0;
    QTest::newRow("unreadable post answer") << "setmsg" << "garbage" << 1 << 0;
    QTest::newRow("silent post") << "setmsg" << "delay" << 1 << 3000;
    // "reply": a success that names another number than the one posted.
    QTest::newRow("success for another number") << "setmsg" << "reply" << 1 << 0;
}

void TstWbRelay::serviceFailuresLoseNothing()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, mode);
    QFETCH(int, count);
    QFETCH(int, ms);

    const QString room = uniqueRoom();
    auto receiver = enteredRelay(room);
    QVERIFY(receiver);
    auto sender = enteredRelay(room);
    QVERIFY(sender);
    QSignalSpy senderIndex(sender.get(), &KcWebDataCommunite::sigNewIndex);
    QSignalSpy receiverUpdates(receiver.get(), &KcWebDataCommunite::sigIndexUpdate);

    // The canned answer needs a body of its own, which the query of setFault() has no place for,
    // so it is armed directly at the service object.
    if (mode == "reply")
        QVERIFY(m_services->armReply(endpoint, QJsonObject{{"success", true}, {"errCode", 0}, {"data", "987654321"}}, count));
    else
        QVERIFY(setFault(endpoint, mode, count, ms));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(sender->mSendDataToServer(envelope(i, room)));

    // Every message stored exactly once, in order, and announced under the numbers the sender reports.
    QTRY_COMPARE_WITH_TIMEOUT(localNumbers(storedBatches(room)), range(1, 3), WaitMs);
    // A batch can be visible at the service before the relay has read the answer to its post.
    // Waiting for an empty queue makes sure the relay has reported its numbers before they are
    // compared.
    QTRY_COMPARE_WITH_TIMEOUT(sender->pendingMessages(), 0, WaitMs);
    const QList<qint64> stored = storedBatches(room).keys();
    QCOMPARE(numbersOf(senderIndex), stored);
    QTRY_COMPARE_WITH_TIMEOUT(numbersOf(receiverUpdates), stored, WaitMs);
    // Looks at each attempt, not just the stored ones. A missing or unreadable number converts to
    // 0, so the check catches a batch posted before the relay had a valid number.
    for (const QJsonObject& post : posts(room))
        QVERIFY2(post.value("curseq").toString().toLongLong() > 0, "a batch was posted without a number");
}

// Four ways for a fetch to go wrong. The silent one takes 3000 ms, twice the relay's fetch timeout
// of 1500 ms.
void TstWbRelay::fetchFailures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("ms");

    QTest::newRow("server error") << "error" << 0;
    QTest::newRow("unreadable answer") << "garbage" << 0;
    QTest::newRow("success false") << "refuse" << 0;
    QTest::newRow("silent service") << "delay" << 3000;
}

void TstWbRelay::fetchFailures()
{
    QFETCH(QString, mode);
    QFETCH(int, ms);

    const QString room = uniqueRoom();
    auto relay = enteredRelay(room);
    QVERIFY(relay);
    QVERIFY(storeBatch(*relay, 1, room) >= 0);

    QVERIFY(setFault("getmsg", mode, 1, ms));
    QSignalSpy ready(relay.get(), &KcWebDataCommunite::sigNewDataReady);
    relay->mUpdateData(0, -1);
    QVERIFY(ready.wait(WaitMs));
    // A failed fetch is reported with false and leaves no data, so the caller can tell it from an
    // empty range. takeFirst() also empties the spy, so the next check sees only the second fetch.
    QCOMPARE(ready.takeFirst().first().toBool(), false);
    QVERIFY(relay->mReceiveData().isEmpty());

    // The relay does not repeat a fetch by itself here; the caller asks again, and the fault,
    // armed for one request, is gone by then.
    relay->mUpdateData(0, -1);
    QVERIFY(ready.wait(WaitMs));
    QCOMPARE(ready.takeFirst().first().toBool(), true);
    QCOMPARE(localNumbers(relay->mReceiveData()), QList<int>{1});
}

void TstWbRelay::rangeAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("entries");

    // The answer lists 12 before 10, but the result has to be in numeric order.
    QTest::newRow("two members") << QByteArray(R"({"success": true, "data": {"12": "a", "10": "b"}})") << true
                                 << QStringList{"10=b", "12=a"};
    QTest::newRow("success false") << QByteArray(R"({"success": false, "data": {"1": "x"}})") << false << QStringList();
    QTest::newRow("no json") << QByteArray("abc") << false << QStringList();
    // A key that is no number and a value that is no string are skipped one by one; they do not
    // spoil the valid entry or turn the fetch into a failure.
    QTest::newRow("bad members") << QByteArray(R"({"success": true, "data": {"x": "a", "7": 5, "8": "c"}})") << true
                                 << QStringList{"8=c"};
    // The relay below is told to read at most 4096 bytes of an answer.
    const QByteArray large = R"({"success": true, "data": {"1": ")" + QByteArray(5000, 'x') + R"("}})";
    QTest::newRow("over the cap") << large << false << QStringList();
    // Builds an answer of exactly 4096 bytes: 4060 from the large one, 33 letters "y" and the 3
    // closing characters. The opening part up to the value takes 33 bytes, so the value holds 4060
    // - 33 = 4027 letters "x" and then the 33 "y". Together with the row above, it fixes the limit
    // as inclusive.
    QTest::newRow("at the cap") << large.left(4060) + QByteArray(4096 - 4060 - 3, 'y') + R"("}})"
                                << true << QStringList{"1=" + QString(4060 - 33, 'x') + QString(4096 - 4060 - 3, 'y')};
}

void TstWbRelay::rangeAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QStringList, entries);

    CannedHttpServer canned;
    canned.body = body;
    QVERIFY(canned.listen());
    KcWebDataSettings settings = relaySettings();
    settings.serviceUrl = canned.url();
    settings.maxFetchReplyBytes = 4096;
    // No room is entered: a new relay is active from the start, which is why the request line
    // below ends in an empty room.
    KcWebDataCommunite relay(settings);
    QSignalSpy ready(&relay, &KcWebDataCommunite::sigNewDataReady);
    relay.mUpdateData(3, -1);
    QVERIFY(ready.wait(WaitMs));
    QCOMPARE(ready.first().first().toBool(), ok);
    // The full list is compared, so this also proves that one call sends one request and that a
    // bad answer is not retried.
    QCOMPARE(canned.requestLines, QStringList{"GET /getmsg?start_curseq=3&end_curseq=-1&room= HTTP/1.1"});
    QStringList received;
    const QMap<qint64, QString> data = relay.mReceiveData();
    for (auto it = data.begin(); it != data.end(); ++it)
        received.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
    QCOMPARE(received, entries);
    QVERIFY(relay.mReceiveData().isEmpty());
}

// Checks the limit from the outside: a full queue refuses new messages at once, while the accepted
// ones are all stored in order.
void TstWbRelay::fullQueueRefusesAndKeepsTheRest()
{
    const QString room = uniqueRoom();
    KcWebDataSettings settings = relaySettings();
    // Must stay above the 8000 ms delay below; with the usual 1000 ms the request would time out
    // long before the queue is full.
    settings.serialTimeoutMs = 10000;
    auto relay = enteredRelay(room, settings);
    QVERIFY(relay);

    // The first batch holds its place while the service sits on its number, long enough for a
    // slow (sanitized, loaded) process to fill the queue meanwhile.
    const int numbersBefore = requestCount("/getserialnumber");
    QVERIFY(setFault("getserialnumber", "delay", 1, 8000));
    QVERIFY(relay->mSendDataToServer(envelope(0, room)));
    QTRY_VERIFY_WITH_TIMEOUT(requestCount("/getserialnumber") > numbersBefore, WaitMs);
    // Starts at 1 for the message that is already being sent. It still occupies its place, so only
    // 199 more fit before the refusal.
    int accepted = 1;
    while (relay->mSendDataToServer(envelope(accepted, room)))
        ++accepted;
    QCOMPARE(accepted, 200);
    QVERIFY(!relay->mSendDataToServer(envelope(999, room)));

    // One message goes alone and the other 199 in at least 40 batches of up to five, each with its
    // own number request and post, hence the longer limit.
    QTRY_COMPARE_WITH_TIMEOUT(localNumbers(storedBatches(room)), range(0, 199), 60000);
    // The last places are released only after the answer to the last post, so wait for that before
    // expecting a new message to be accepted.
    QTRY_COMPARE_WITH_TIMEOUT(relay->pendingMessages(), 0, WaitMs);
    QVERIFY(relay->mSendDataToServer(envelope(200, room)));
    QTRY_COMPARE_WITH_TIMEOUT(localNumbers(storedBatches(room)), range(0, 200), WaitMs);
}

// A batch must also end where the room changes. Here 2 and 3 of room X and 1 of room Y wait
// together: three messages, which the limit of five alone would put into one batch. They must go
// out under their own rooms although the relay has already moved on.
void TstWbRelay::roomSwitchKeepsQueuedBatchesInTheirRoom()
{
    const QString roomX = uniqueRoom();
    const QString roomY = uniqueRoom();
    auto relay = enteredRelay(roomX);
    QVERIFY(relay);

    // x1 holds the sending thread in its number request while x2 and x3 wait in the queue.
    const int numbersBefore = requestCount("/getserialnumber");
    QVERIFY(setFault("getserialnumber", "delay", 1, 600));
    QVERIFY(relay->mSendDataToServer(envelope(1, roomX)));
    QTRY_VERIFY_WITH_TIMEOUT(requestCount("/getserialnumber") > numbersBefore, WaitMs);
    QVERIFY(relay->mSendDataToServer(envelope(2, roomX)));
    QVERIFY(relay->mSendDataToServer(envelope(3, roomX)));
    relay->exitRoom(roomX);
    relay->setRoomID(roomY);
    QVERIFY(relay->mSendDataToServer(envelope(1, roomY)));

    // Reading the rooms once is enough after this, because nothing is left that could still be
    // posted.
    QTRY_COMPARE_WITH_TIMEOUT(relay->pendingMessages(), 0, WaitMs);
    QCOMPARE(localNumbers(storedBatches(roomX)), range(1, 3));
    // Nothing of room X in room Y, and no post mixes the rooms.
    QCOMPARE(localNumbers(storedBatches(roomY)), QList<int>{1});
    for (const QString& room : {roomX, roomY}) {
        for (const QJsonObject& post : posts(room)) {
            for (const QJsonValue& value : QJsonDocument::fromJson(post.value("content").toString().toUtf8()).array())
                QCOMPARE(value.toObject().value("roomid").toString(), room);
        }
    }
}

void TstWbRelay::fetchOfALeftRoomIsDropped_data()
{
    QTest::addColumn<bool>("sameRoomAgain");
    QTest::newRow("another room") << false;
    // A quick exit and entry: the answer belongs to the earlier stay, whose numbers were reset.
    QTest::newRow("the same room entered again") << true;
}

void TstWbRelay::fetchOfALeftRoomIsDropped()
{
    QFETCH(bool, sameRoomAgain);
    const QString roomX = uniqueRoom();
    auto relay = enteredRelay(roomX);
    QVERIFY(relay);
    QSignalSpy index(relay.get(), &KcWebDataCommunite::sigNewIndex);
    // Stores something in room X first, so that the late answer carries real data the relay could
    // wrongly hand out.
    QVERIFY(relay->mSendDataToServer(envelope(1, roomX)));
    QVERIFY(index.wait(WaitMs));

    // The answer for room X comes after the relay moved on to room Y.
    auto* fetcher = relay->findChild<QNetworkAccessManager*>();
    QVERIFY(fetcher);
    // Watches the relay's own network manager, so the test knows when the request has ended.
    // Without this, the silence checked later could simply mean that the answer was still on its
    // way.
    QSignalSpy answered(fetcher, &QNetworkAccessManager::finished);
    QSignalSpy ready(relay.get(), &KcWebDataCommunite::sigNewDataReady);
    const int fetchesBefore = requestCount("/getmsg");
    // 500 ms leaves time to change the room while the request is open, yet stays below the 1500 ms
    // fetch timeout, so a real answer arrives.
    QVERIFY(setFault("getmsg", "delay", 1, 500));
    relay->mUpdateData(0, -1);
    // Leave the room only once the service has the request; otherwise the test might cover a fetch
    // that was never sent.
    QTRY_VERIFY_WITH_TIMEOUT(requestCount("/getmsg") > fetchesBefore, WaitMs);
    relay->exitRoom(roomX);
    relay->setRoomID(sameRoomAgain ? roomX : uniqueRoom());
    QVERIFY(answered.wait(WaitMs));
    // Taken, it would be reported within moments.
    QVERIFY(!ready.wait(500));
    QVERIFY(relay->mReceiveData().isEmpty());
}

// The answer came in, but the classroom left (and entered the room again) before it took it.
void TstWbRelay::answerNotTakenBeforeAnExitIsDropped()
{
    const QString room = uniqueRoom();
    auto relay = enteredRelay(room);
    QVERIFY(relay);
    QVERIFY(storeBatch(*relay, 1, room) >= 0);
    QSignalSpy ready(relay.get(), &KcWebDataCommunite::sigNewDataReady);
    relay->mUpdateData(0, -1);
    QVERIFY(ready.wait(WaitMs));
    QCOMPARE(ready.first().first().toBool(), true);

    relay->exitRoom(room);
    relay->setRoomID(room);
    // Even the same room starts afresh: an answer that was reported but not taken ends with the
    // stay it was fetched for.
    QVERIFY(relay->mReceiveData().isEmpty());
    // The new stay's own fetch is answered as before.
    relay->mUpdateData(0, -1);
    // wait() returns true only for a new emission, so the signal of the first fetch does not count
    // here.
    QVERIFY(ready.wait(WaitMs));
    QCOMPARE(relay->mReceiveData().size(), 1);
}

// A relay that enters its room while the broker is away (a classroom started again during a
// broker restart) subscribes once the broker is back and hears the room's numbers.
void TstWbRelay::roomEnteredWhileTheBrokerIsAway()
{
    const QString room = uniqueRoom();
    m_broker.stop();
    KcWebDataCommunite relay(relaySettings());
    auto* mqtt = relay.findChild<MqttClient*>();
    QVERIFY(mqtt);
    QSignalSpy subscribed(mqtt, &MqttClient::subscribed);
    relay.setRoomID(room);
    // Longer than the reconnect interval of 1000 ms, so the relay has to survive a failed attempt
    // and try again.
    QTest::qWait(1500);
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    // wait() sees only emissions from its own start on. The second condition accepts a
    // subscription that was already recorded while the broker was starting.
    QVERIFY(subscribed.wait(WaitMs) || !subscribed.isEmpty());
    QCOMPARE(subscribed.first().first().toString(), room);

    auto sender = enteredRelay(room);
    QVERIFY(sender);
    QSignalSpy updates(&relay, &KcWebDataCommunite::sigIndexUpdate);
    const qint64 seq = storeBatch(*sender, 1, room);
    QVERIFY(seq > 0);
    QTRY_VERIFY_WITH_TIMEOUT(numbersOf(updates).contains(seq), WaitMs);
}

void TstWbRelay::brokerRestartResumesNotifications()
{
    const QString room = uniqueRoom();
    auto receiver = enteredRelay(room);
    QVERIFY(receiver);
    auto sender = enteredRelay(room);
    QVERIFY(sender);
    auto* receiverMqtt = receiver->findChild<MqttClient*>();
    // Both spies are set up before the broker stops; the subscription from enteredRelay() is
    // therefore not in the list, and the first entry is really the renewed one.
    QSignalSpy lost(receiverMqtt, &MqttClient::disconnected);
    QSignalSpy resubscribed(receiverMqtt, &MqttClient::subscribed);
    QSignalSpy senderIndex(sender.get(), &KcWebDataCommunite::sigNewIndex);
    QSignalSpy receiverUpdates(receiver.get(), &KcWebDataCommunite::sigIndexUpdate);

    m_broker.stop();
    QVERIFY(lost.wait(WaitMs));
    // Posted while no announcement can travel.
    QVERIFY(sender->mSendDataToServer(envelope(1, room)));
    // Storing needs only the HTTP service, so the sender gets its number although the broker is
    // down.
    QVERIFY(senderIndex.wait(WaitMs));
    const qint64 gapNumber = senderIndex.first().first().toLongLong();

    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!resubscribed.isEmpty(), WaitMs);
    QCOMPARE(resubscribed.first().first().toString(), room);

    // Strokes keep coming; the receiver hears of them again (the service reconnects on its own too,
    // and may still deliver the gap's own announcement late).
    const auto newest = [&receiverUpdates] {
        const QList<qint64> numbers = numbersOf(receiverUpdates);
        return numbers.isEmpty() ? qint64(0) : *std::max_element(numbers.begin(), numbers.end());
    };
    int localNum = 2;
    QElapsedTimer waiting;
    waiting.start();
    // Hearing the gap's own number is not enough, so the loop goes on until a larger one arrives.
    // Each round sends one message, and the wait of at most 300 ms both paces the sending and lets
    // signals in.
    while (newest() <= gapNumber && waiting.elapsed() < WaitMs) {
        QVERIFY(sender->mSendDataToServer(envelope(localNum++, room)));
        receiverUpdates.wait(300);
    }
    const qint64 announced = newest();
    QVERIFY(announced > gapNumber);

    // The gap is fetched with the range up to the announced number.
    QSignalSpy ready(receiver.get(), &KcWebDataCommunite::sigNewDataReady);
    receiver->mUpdateData(gapNumber, announced);
    QVERIFY(ready.wait(WaitMs));
    QCOMPARE(ready.first().first().toBool(), true);
    const QMap<qint64, QString> fetched = receiver->mReceiveData();
    // Both ends of the range are included: the batch missed during the outage comes first, and the
    // last key is the announced number itself.
    QVERIFY(fetched.contains(gapNumber));
    QCOMPARE(localNumbers(fetched).first(), 1);
    QCOMPARE(fetched.lastKey(), announced);
}

void TstWbRelay::destructionEndsThreads_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("send");

    QTest::newRow("idle") << QString() << QString() << 0 << false;
    QTest::newRow("waiting for a number") << "getserialnumber" << "delay" << UnwokenWaitMs << true;
    QTest::newRow("retrying a refused post") << "setmsg" << "refuse" << 0 << true;
}

// Destroys a relay while its sending thread is idle, inside a request or in a retry pause, and
// measures how long that takes.
void TstWbRelay::destructionEndsThreads()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, mode);
    QFETCH(int, ms);
    QFETCH(bool, send);

    const QString room = uniqueRoom();
    KcWebDataSettings settings = relaySettings();
    // All three waits are raised to 30 seconds, so none can run out by itself within the 5-second
    // bound and make the test pass for the wrong reason.
    settings.serialTimeoutMs = UnwokenWaitMs;
    settings.retryDelayMs = UnwokenWaitMs;
    settings.retryMaxDelayMs = UnwokenWaitMs;
    auto relay = enteredRelay(room, settings);
    QVERIFY(relay);
    if (!mode.isEmpty())
        QVERIFY(setFault(endpoint, mode, -1, ms));
    if (send) {
        const int before = requestCount("/" + endpoint);
        QVERIFY(relay->mSendDataToServer(envelope(1, room)));
        // The request has to reach the service first, or the relay might be destroyed before its
        // thread waits at the place the row names.
        QTRY_VERIFY_WITH_TIMEOUT(requestCount("/" + endpoint) > before, WaitMs);
    }
    // The destructor wakes both threads wherever they wait; one left waiting holds it for
    // UnwokenWaitMs.
    QElapsedTimer destroying;
    destroying.start();
    relay.reset();
    const qint64 tookMs = destroying.elapsed();
    QVERIFY2(tookMs < DestructionBoundMs, qPrintable(QStringLiteral("the relay took %1 ms to end").arg(tookMs)));
}

void TstWbRelay::localStore_data()
{
    QTest::addColumn<QString>("room");

    // The names contain quotes and SQL fragments and have to be matched as plain text. If "always
    // true" became part of a statement, it would also hit the row of the room "other", which must
    // survive the deletion.
    QTest::newRow("plain") << "room-1";
    QTest::newRow("quote") << "it's";
    QTest::newRow("statement") << "x'); DROP TABLE Webdata; --";
    QTest::newRow("always true") << "\" OR 1=1 OR ROOM=\"";
    QTest::newRow("empty") << "";
}

void TstWbRelay::localStore()
{
    QFETCH(QString, room);

    // A fresh folder for each row, so the fixed numbers 7 to 9 do not collide with those of the
    // row before.
    const QString folder = QDir(m_roots.path()).filePath("store-" + QUuid::createUuid().toString(QUuid::Id128));
    KcWebDataSettings settings = relaySettings();
    settings.storeFolder = folder;
    KcWebDataCommunite relay(settings);

    // Rows go in through a second store on the same file (the relay itself writes none).
    {
        KcLocalStore writer;
        QVERIFY(writer.openLocalStore(folder));
        QCOMPARE(writer.filePath(), QDir(folder).filePath("WEBBoard.db"));
        QVERIFY(writer.insertMsg(7, room, "first"));
        QVERIFY(writer.insertMsg(8, room, "second"));
        QVERIFY(writer.insertMsg(9, "other", "kept"));
        // Number 9 already belongs to the room "other". A number is unique in the whole store, not
        // per room, so the insert must fail.
        QVERIFY(!writer.insertMsg(9, room, "taken number"));
    }

    const QMap<qint64, QString> first = relay.getAllLocallMsg(room);
    // Two rows are stored for the room, yet the call is expected to return just the one with the
    // lowest number, 7.
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.firstKey(), qint64(7));
    QCOMPARE(first.first(), QStringLiteral("first"));

    relay.deleteMsgByRoom(room);
    QVERIFY(relay.getAllLocallMsg(room).isEmpty());
    KcLocalStore reader;
    QVERIFY(reader.openLocalStore(folder));
    // Counts through a separate store, so the deletion is confirmed in the file and not just in
    // what the relay returns.
    QCOMPARE(reader.countMsgByRoom(room), 0);
    QCOMPARE(reader.countMsgByRoom("other"), 1);
    QCOMPARE(relay.getAllLocallMsg("other").value(9), QStringLiteral("kept"));
}

void TstWbRelay::storeUnderTheDataRoot()
{
    // A relay without a store folder set, run from an empty working folder, under a data root of
    // its own.
    const QString previousFolder = QDir::currentPath();
    const QByteArray previousRoot = qgetenv("KC_DATA_ROOT");
    const QString workFolder = QDir(m_roots.path()).filePath("cwd");
    const QString dataRoot = QDir(m_roots.path()).filePath("data-" + QUuid::createUuid().toString(QUuid::Id128));
    QVERIFY(QDir().mkpath(workFolder));
    QVERIFY(QDir::setCurrent(workFolder));
    qputenv("KC_DATA_ROOT", dataRoot.toUtf8());
    {
        // Creating the relay is enough to create the store, and the block also ends it before the
        // environment is put back.
        KcWebDataSettings settings = relaySettings();
        settings.storeFolder.clear();
        KcWebDataCommunite relay(settings);
    }
    // The data root and the working folder belong to the whole process, so they are restored
    // before the checks below, which may leave the function early.
    qputenv("KC_DATA_ROOT", previousRoot);
    QDir::setCurrent(previousFolder);

    const QString file = QDir(dataRoot).filePath("VaronClass/WebBoard/WEBBoard.db");
    QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    // Hidden and system entries count as well, so a file written relative to the working folder
    // would be noticed.
    QVERIFY(QDir(workFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    // A second start finds the table.
    KcLocalStore again;
    QVERIFY(again.openLocalStore(QFileInfo(file).absolutePath()));
    QVERIFY(again.insertMsg(1, "r", "m"));
    QCOMPARE(again.countMsgByRoom("r"), 1);
}

// Covers the lines logged up to this point, so tests that use the relay's credentials belong
// before it. The slots declared after it speak to the service over plain HTTP and create no relay.
void TstWbRelay::secretsNeverLogged()
{
    // Connecting with the credentials worked all along (the broker refuses anonymous clients).
    QMutexLocker locker(&g_logMutex);
    // An empty list would let the loop pass without checking a line, so this first proves that the
    // handler was capturing.
    QVERIFY(!g_logLines.isEmpty());
    for (const QString& line : qAsConst(g_logLines)) {
        QVERIFY2(!line.contains(RelayPassword), qPrintable(line));
        QVERIFY2(!line.contains(RelayUser), qPrintable(line));
    }
}

void TstWbRelay::serviceRefusesRoomsThatAreNoTopicLevel_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a course id") << "880503" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("wildcard #") << "#" << false;
    QTest::newRow("wildcard +") << "+" << false;
    QTest::newRow("two levels") << "a/b" << false;
    QTest::newRow("too long") << QString(257, QLatin1Char('r')) << false;
}

// A room is announced on its own topic: one the service could never announce is refused, on
// storing and on fetching, with the reason.
void TstWbRelay::serviceRefusesRoomsThatAreNoTopicLevel()
{
    QFETCH(QString, room);
    QFETCH(bool, taken);
    const QByteArray base = m_services->baseUrl().toUtf8();
    // A fresh, valid number leaves the room as the only possible reason for a refusal.
    const QByteArray number = httpGet(QUrl(m_services->baseUrl() + "/getserialnumber")).trimmed();
    QVERIFY(number.toLongLong() > 0);
    const QByteArray encodedRoom = QUrl::toPercentEncoding(room);
    // The content is an encoded empty array, "[]", so the request is complete in every row and
    // just the room differs.
    const QJsonObject stored = QJsonDocument::fromJson(httpGet(QUrl::fromEncoded(
            base + "/setmsg?curseq=" + number + "&content=%5B%5D&room=" + encodedRoom))).object();
    const QJsonObject fetched = QJsonDocument::fromJson(httpGet(QUrl::fromEncoded(
            base + "/getmsg?start_curseq=0&end_curseq=-1&room=" + encodedRoom))).object();
    QCOMPARE(stored.value("success").toBool(), taken);
    QCOMPARE(fetched.value("success").toBool(), taken);
    if (!taken)
        QVERIFY2(stored.value("message").toString().contains("one topic level"), qPrintable(stored.value("message").toString()));
}

// A batch goes in the URL; a body of megabytes (a form post of a huge "content") is refused
// before it is read whole, and nothing is stored.
void TstWbRelay::serviceRefusesAnOversizedRequest()
{
    const QString room = uniqueRoom();
    const QByteArray number = httpGet(QUrl(m_services->baseUrl() + "/getserialnumber")).trimmed();
    QVERIFY(number.toLongLong() > 0);
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_services->baseUrl() + "/setmsg"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The number and the room are valid and come first, which leaves the size of 2 MiB as the
    // reason for the refusal.
    const QByteArray form = "curseq=" + number + "&room=" + room.toUtf8() + "&content=" + QByteArray(2 * 1024 * 1024, 'a');
    std::unique_ptr<QNetworkReply> reply(manager.post(request, form));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(reply->isFinished() || finished.wait(WaitMs));
    // 413 is the HTTP status for a request body that is too large.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 413);
    QVERIFY(storedBatches(room).isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The included moc file is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstWbRelay)
#include "tst_wb_relay.moc"
