// Two classrooms of one course through a real MQTT broker and the back end's whiteboard message
// service: classroom A (a child process with its stand-in canvas program beside it, in a runtime
// folder of their own) draws; classroom B is this process (application properties are per
// process), and its stand-in canvas program, a child in B's runtime folder, replays the strokes.
// The service's fault injector and a broker restart stand in for a failing back end and network.
#include "kcclassroomservices.h"
#include "kceventcenter.h"
#include "kcmosquitto.h"
#include "kcpeerprocess.h"
#include "kcreceivemanager.h"
#include "kctestroots.h"
#include "kcwebdatacommunite.h"
#include "mqttclient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 20000;
constexpr int UidA = 101;
constexpr int UidB = 202;
constexpr double WidthA = 1600;
constexpr double HeightA = 900;
constexpr double WidthB = 800;
constexpr double HeightB = 600;

QByteArray httpGet(const QUrl& url)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(WaitMs))
        return QByteArray();
    return reply->readAll();
}

QString strokeBatch(const QString& oid, double x, double y)
{
    const QJsonArray commands{
            QJsonObject{{"m_type", "D"}, {"x", x}, {"y", y}, {"uid", UidA}, {"oid", oid}, {"Color", "ff0000"}},
            QJsonObject{{"m_type", "M"}, {"x", x + 10}, {"y", y + 10}, {"uid", UidA}, {"oid", oid}},
            QJsonObject{{"m_type", "U"}, {"uid", UidA}, {"oid", oid}}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"eventid", "cmdarr"}, {"cmdarr", commands}}).toJson(QJsonDocument::Compact));
}

} // namespace

class TstWhiteboardE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void strokesReachTheOtherClassroomScaled();
    void malformedInputIsDroppedWithoutHarm();
    void senderWithoutCanvasSizeIsRejected();
    void serviceFaultsLoseNoStroke_data();
    void serviceFaultsLoseNoStroke();
    void silentBrokerOutageLosesNoStroke();
    void quickExitAndEnterKeepsReceiving();

private:
    bool setFault(const QString& endpoint, const QString& mode, int count = 1, int ms = 0) const;
    // The replayed commands of the stroke oid at B's canvas.
    QList<QJsonObject> replayedAtB(const QString& oid, const QString& type = QString()) const;
    bool waitForStrokeAtB(const QString& oid);
    // The stored messages of the room: sequence number -> batch text.
    QMap<qint64, QString> storedMessages() const;
    // The number under which the service stored the envelope carrying the stroke oid; 0 if none.
    qint64 storedNumberOf(const QString& oid) const;
    qint64 injectMessage(const QString& content);

    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    QString m_room;
    std::unique_ptr<KcWebDataCommunite> m_relayB;
    std::unique_ptr<KcEventCenter> m_centreB;
    KcPeerProcess m_canvasB;
    KcPeerProcess m_classroomA;
    KcPeerProcess m_canvasA;
};

void TstWhiteboardE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_services = std::make_unique<KcClassroomServices>();
    m_services->setExtraArguments({"--mqtt-port", QString::number(m_broker.port())});
    m_services->setLogFile(QDir(m_roots.path()).filePath("classroom-services.log"));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
    m_room = QStringLiteral("wb-") + QUuid::createUuid().toString(QUuid::Id128).left(12);

    // Classroom B, here.
    QCoreApplication::instance()->setProperty("uid", QString::number(UidB));
    QCoreApplication::instance()->setProperty("courseid", m_room);
    QCoreApplication::instance()->setProperty("canvasWidth", int(WidthB));
    QCoreApplication::instance()->setProperty("canvasHeight", int(HeightB));
    // Both relays reconnect to the broker at the shipped interval, later than the service does
    // (after 1 s): announcements it repeats at once after an outage find no subscriber.
    KcWebDataSettings settings;
    settings.serviceUrl = m_services->baseUrl();
    settings.brokerHost = m_broker.host();
    settings.brokerPort = m_broker.port();
    settings.fetchTimeoutMs = 1500;
    settings.storeFolder = QDir(m_roots.path()).filePath("store-b");
    m_relayB = std::make_unique<KcWebDataCommunite>(settings);
    m_centreB = std::make_unique<KcEventCenter>();
    m_centreB->setWebDataCommunite(m_relayB.get());
    QSignalSpy subscribed(m_relayB->findChild<MqttClient*>(), &MqttClient::subscribed);
    m_centreB->enterCourseRoom();
    QVERIFY(subscribed.wait(WaitMs));
    m_centreB->setNetCanvasOpen(true);
    m_centreB->requestHistoryData();
    QVERIFY2(m_canvasB.start(KC_WB_CANVAS_STANDIN, {}, m_roots.environment(), WaitMs), qPrintable(m_canvasB.errorString()));

    // Classroom A and its canvas program: a runtime folder (IPC channel, segment) of their own,
    // the relay settings from the file the classroom program reads.
    const QString iniPath = QDir(m_roots.path()).filePath("wbrelay-a.ini");
    QFile ini(iniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ini.write(QStringLiteral("[wbrelay]\nserviceUrl=%1\nbrokerHost=%2\nbrokerPort=%3\nstoreFolder=%4\n"
                             "serialTimeoutMs=1000\npostTimeoutMs=1500\nretryDelayMs=50\nretryMaxDelayMs=200\n")
                      .arg(m_services->baseUrl(), m_broker.host())
                      .arg(m_broker.port())
                      .arg(QDir(m_roots.path()).filePath("store-a"))
                      .toUtf8());
    ini.close();
    QProcessEnvironment environmentA = m_roots.environment();
    environmentA.insert("KC_RUNTIME_DIR", m_roots.runtimeDir() + "-a");
    environmentA.insert("KC_WBRELAY_INI", iniPath);
    QVERIFY2(m_classroomA.start(KC_WB_CLASSROOM_PEER,
                                {"--uid", QString::number(UidA), "--course", m_room, "--width",
                                 QString::number(WidthA), "--height", QString::number(HeightA)},
                                environmentA, WaitMs),
             qPrintable(m_classroomA.errorString()));
    QVERIFY2(m_canvasA.start(KC_WB_CANVAS_STANDIN, {}, environmentA, WaitMs), qPrintable(m_canvasA.errorString()));
}

void TstWhiteboardE2e::cleanup()
{
    QVERIFY(setFault("*", "none"));
}

void TstWhiteboardE2e::cleanupTestCase()
{
    m_canvasA.stop();
    m_classroomA.stop();
    m_canvasB.stop();
    if (m_centreB)
        m_centreB->setWebDataCommunite(nullptr);
    m_centreB.reset();
    m_relayB.reset();
    m_services.reset();
}

bool TstWhiteboardE2e::setFault(const QString& endpoint, const QString& mode, int count, int ms) const
{
    QUrl url(m_services->baseUrl() + "/_test/faults");
    QUrlQuery query;
    query.addQueryItem("endpoint", endpoint);
    query.addQueryItem("mode", mode);
    query.addQueryItem("count", QString::number(count));
    query.addQueryItem("ms", QString::number(ms));
    url.setQuery(query);
    return QJsonDocument::fromJson(httpGet(url)).object().value("success").toBool();
}

QList<QJsonObject> TstWhiteboardE2e::replayedAtB(const QString& oid, const QString& type) const
{
    QList<QJsonObject> found;
    for (const QString& line : m_canvasB.linesAfter("stroke")) {
        const QJsonObject command = QJsonDocument::fromJson(line.toUtf8()).object();
        if (command.value("oid").toString() == oid && (type.isEmpty() || command.value("m_type").toString() == type))
            found.append(command);
    }
    return found;
}

bool TstWhiteboardE2e::waitForStrokeAtB(const QString& oid)
{
    return m_canvasB.waitForLine(
            [&oid](const QString& line) {
                return line.startsWith("stroke ")
                       && QJsonDocument::fromJson(line.mid(7).toUtf8()).object().value("oid").toString() == oid;
            },
            WaitMs);
}

QMap<qint64, QString> TstWhiteboardE2e::storedMessages() const
{
    QUrl url(m_services->baseUrl() + "/getmsg");
    QUrlQuery query;
    query.addQueryItem("start_curseq", "0");
    query.addQueryItem("end_curseq", "-1");
    query.addQueryItem("room", m_room);
    url.setQuery(query);
    const QJsonObject data = QJsonDocument::fromJson(httpGet(url)).object().value("data").toObject();
    QMap<qint64, QString> messages;
    for (auto it = data.begin(); it != data.end(); ++it)
        messages.insert(it.key().toLongLong(), it.value().toString());
    return messages;
}

qint64 TstWhiteboardE2e::storedNumberOf(const QString& oid) const
{
    const QMap<qint64, QString> messages = storedMessages();
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (it.value().contains(QStringLiteral("\"%1\"").arg(oid)))
            return it.key();
    }
    return 0;
}

// Posts a message to the room as a misbehaving client would, without the relay.
qint64 TstWhiteboardE2e::injectMessage(const QString& content)
{
    const qint64 seq = httpGet(QUrl(m_services->baseUrl() + "/getserialnumber")).trimmed().toLongLong();
    if (seq <= 0)
        return 0;
    QUrl url(m_services->baseUrl() + "/setmsg");
    QUrlQuery query;
    query.addQueryItem("curseq", QString::number(seq));
    query.addQueryItem("room", QString::fromLatin1(QUrl::toPercentEncoding(m_room)));
    query.addQueryItem("content", QString::fromLatin1(QUrl::toPercentEncoding(content)));
    url.setQuery(query);
    return QJsonDocument::fromJson(httpGet(url)).object().value("success").toBool() ? seq : 0;
}

void TstWhiteboardE2e::strokesReachTheOtherClassroomScaled()
{
    const QStringList oids{"s1", "s2", "s3"};
    for (const QString& oid : oids) {
        // One batch at a time, so that each fetch starts at the number of the one before.
        m_canvasA.writeLine(strokeBatch(oid, 100, 90));
        QVERIFY2(waitForStrokeAtB(oid), qPrintable(oid));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_centreB->currentSequence(), storedNumberOf("s3"), WaitMs);

    const double widthScale = double(float(WidthB / WidthA));
    const double heightScale = double(float(HeightB / HeightA));
    for (const QString& oid : oids) {
        const QList<QJsonObject> downs = replayedAtB(oid, "D");
        QCOMPARE(downs.size(), 1); // replayed once, however often fetched
        QCOMPARE(downs.first().value("x").toDouble(), 100 * widthScale);
        QCOMPARE(downs.first().value("y").toDouble(), 90 * heightScale);
        QCOMPARE(downs.first().value("uid").toInt(), UidA);
        QCOMPARE(replayedAtB(oid).size(), 3);
    }
    bool sawFactors = false;
    for (const QString& line : m_canvasB.linesAfter("record")) {
        for (const QJsonValue& batch : QJsonDocument::fromJson(line.toUtf8()).object().value("jsonarray").toArray()) {
            QCOMPARE(batch.toObject().value("widthScale").toDouble(), widthScale);
            QCOMPARE(batch.toObject().value("heightScale").toDouble(), heightScale);
            sawFactors = true;
        }
    }
    QVERIFY(sawFactors);

    // What A posted: the envelope around the canvas program's commands.
    const QJsonArray stored = QJsonDocument::fromJson(storedMessages().value(storedNumberOf("s2")).toUtf8()).array();
    QCOMPARE(stored.size(), 1);
    const QJsonObject envelope = stored.first().toObject();
    QCOMPARE(envelope.value("roomid").toString(), m_room);
    QCOMPARE(envelope.value("senderUid").toInt(), UidA);
    QCOMPARE(envelope.value("localNum").toInt(), 2);
    QCOMPARE(envelope.value("canvasWidth").toDouble(), WidthA);
    QCOMPARE(envelope.value("canvasHeight").toDouble(), HeightA);
    QCOMPARE(envelope.value("strokeData").toObject(),
             (QJsonObject{{"cmdarr", QJsonDocument::fromJson(strokeBatch("s2", 100, 90).toUtf8()).object().value("cmdarr")}}));

    // A's own canvas never gets its own strokes back.
    for (const QString& line : m_canvasA.linesAfter("stroke"))
        QVERIFY2(!oids.contains(QJsonDocument::fromJson(line.toUtf8()).object().value("oid").toString()), qPrintable(line));
}

void TstWhiteboardE2e::serviceFaultsLoseNoStroke_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("ms");

    // A's posts.
    QTest::newRow("number request fails") << "getserialnumber" << "error" << 2 << 0;
    QTest::newRow("unreadable number") << "getserialnumber" << "garbage" << 2 << 0;
    QTest::newRow("silent number service") << "getserialnumber" << "delay" << 1 << 2500;
    QTest::newRow("post refused") << "setmsg" << "refuse" << 2 << 0;
    QTest::newRow("post fails") << "setmsg" << "error" << 2 << 0;
    QTest::newRow("silent post") << "setmsg" << "delay" << 1 << 3000;
    // B's fetches.
    QTest::newRow("fetch fails") << "getmsg" << "error" << 2 << 0;
    QTest::newRow("unreadable fetch") << "getmsg" << "garbage" << 2 << 0;
    QTest::newRow("fetch refused") << "getmsg" << "refuse" << 2 << 0;
    QTest::newRow("silent fetch") << "getmsg" << "delay" << 1 << 3000;
}

void TstWhiteboardE2e::serviceFaultsLoseNoStroke()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, mode);
    QFETCH(int, count);
    QFETCH(int, ms);

    const QString prefix = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + '-';
    const QStringList oids{prefix + "1", prefix + "2", prefix + "3"};
    QVERIFY(setFault(endpoint, mode, count, ms));
    for (const QString& oid : oids)
        m_canvasA.writeLine(strokeBatch(oid, 100, 90));

    for (const QString& oid : oids)
        QVERIFY2(waitForStrokeAtB(oid), qPrintable(oid));
    // Each once, in the order drawn, scaled to B's canvas.
    QStringList drawn;
    for (const QString& line : m_canvasB.linesAfter("stroke")) {
        const QJsonObject command = QJsonDocument::fromJson(line.toUtf8()).object();
        if (command.value("m_type").toString() == "D" && command.value("oid").toString().startsWith(prefix)) {
            drawn.append(command.value("oid").toString());
            QCOMPARE(command.value("x").toDouble(), 100 * double(float(WidthB / WidthA)));
        }
    }
    QCOMPARE(drawn, oids);
}

void TstWhiteboardE2e::malformedInputIsDroppedWithoutHarm()
{
    // From A's canvas program: texts the event centre must not pass on.
    for (const QString& text : {QStringLiteral("garbage"), QStringLiteral("[]"), QStringLiteral("{}"),
                                QStringLiteral(R"({"eventid":"cmdarr","cmdarr":"D"})"),
                                QStringLiteral(R"({"eventid":"ID_SOMETHING_ELSE","cmdarr":[]})"),
                                QStringLiteral(R"({"eventid":"cmdarr","cmdarr":[{"oid":)")})
        m_canvasA.writeLine(text);

    // In the room: messages no classroom program writes.
    QJsonObject badEnvelope{{"senderUid", 303}, {"canvasWidth", 100}, {"canvasHeight", 100},
                            {"strokeData", QJsonObject{{"cmdarr", "bad1"}}}};
    const QStringList contents{"not json", R"({"jsonarray":[]})", R"([1,"x",null])",
                               QString::fromUtf8(QJsonDocument(QJsonArray{badEnvelope}).toJson())};
    qint64 last = 0;
    for (const QString& content : contents) {
        last = injectMessage(content);
        QVERIFY(last > 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_centreB->currentSequence() >= last, WaitMs);

    m_canvasA.writeLine(strokeBatch("m1", 200, 300));
    QVERIFY(waitForStrokeAtB("m1"));
    QCOMPARE(replayedAtB("m1", "D").size(), 1);
    // The dropped texts used up no numbers: m1 is A's fourth envelope.
    const QJsonArray stored = QJsonDocument::fromJson(storedMessages().value(storedNumberOf("m1")).toUtf8()).array();
    QCOMPARE(stored.first().toObject().value("localNum").toInt(), 4);
    QVERIFY(replayedAtB("bad1").isEmpty());
    QVERIFY(m_centreB->receiveManager()->isLoopRunning());
}

void TstWhiteboardE2e::senderWithoutCanvasSizeIsRejected()
{
    int from = m_classroomA.lineCount();
    m_classroomA.writeLine("size 0 0");
    QVERIFY(m_classroomA.waitForLine([](const QString& line) { return line == "ok"; }, WaitMs, from));
    m_canvasA.writeLine(strokeBatch("zero", 10, 10));
    qint64 zeroNumber = 0;
    QTRY_VERIFY_WITH_TIMEOUT((zeroNumber = storedNumberOf("zero")) > 0, WaitMs);
    // B fetched it and dropped it rather than dividing by 0.
    QTRY_VERIFY_WITH_TIMEOUT(m_centreB->currentSequence() >= zeroNumber, WaitMs);

    from = m_classroomA.lineCount();
    m_classroomA.writeLine(QStringLiteral("size %1 %2").arg(WidthA).arg(HeightA));
    QVERIFY(m_classroomA.waitForLine([](const QString& line) { return line == "ok"; }, WaitMs, from));
    m_canvasA.writeLine(strokeBatch("sized", 10, 10));
    QVERIFY(waitForStrokeAtB("sized"));
    QVERIFY(replayedAtB("zero").isEmpty());
}

void TstWhiteboardE2e::silentBrokerOutageLosesNoStroke()
{
    constexpr int BeforeOutage = 40;
    constexpr int DuringOutage = 5;
    constexpr int OutageMs = 7000;
    const auto oid = [](int i) { return QStringLiteral("outage-%1").arg(i); };

    for (int i = 1; i <= BeforeOutage; ++i)
        m_canvasA.writeLine(strokeBatch(oid(i), i, i));
    for (int i = 1; i <= BeforeOutage; ++i)
        QVERIFY2(waitForStrokeAtB(oid(i)), qPrintable(oid(i)));

    auto* mqttB = m_relayB->findChild<MqttClient*>();
    QSignalSpy lostB(mqttB, &MqttClient::disconnected);
    QSignalSpy backB(mqttB, &MqttClient::subscribed);
    const int linesOfA = m_classroomA.lineCount();
    QElapsedTimer outage;
    outage.start();
    m_broker.stop();
    QVERIFY(!lostB.isEmpty() || lostB.wait(WaitMs));

    // Drawn while the broker is away: stored by the service, announced to nobody.
    for (int i = BeforeOutage + 1; i <= BeforeOutage + DuringOutage; ++i)
        m_canvasA.writeLine(strokeBatch(oid(i), i, i));
    QTRY_VERIFY_WITH_TIMEOUT(storedNumberOf(oid(BeforeOutage + DuringOutage)) > 0, WaitMs);
    QTest::qWait(int(qMax<qint64>(0, OutageMs - outage.elapsed())));
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));

    // Nothing more is drawn: B finds the missing strokes once its relay is subscribed again.
    for (int i = BeforeOutage + 1; i <= BeforeOutage + DuringOutage; ++i)
        QVERIFY2(waitForStrokeAtB(oid(i)), qPrintable(oid(i)));
    QVERIFY(!backB.isEmpty());
    for (int i = 1; i <= BeforeOutage + DuringOutage; ++i)
        QCOMPARE(replayedAtB(oid(i), "D").size(), 1);
    // A is back in the room too before the next test.
    QVERIFY(m_classroomA.waitForLine([](const QString& line) { return line == "subscribed"; }, WaitMs, linesOfA));
}

void TstWhiteboardE2e::quickExitAndEnterKeepsReceiving()
{
    constexpr int Cycles = 20;
    const int before = replayedAtB("s1", "D").size();
    QSignalSpy subscribed(m_relayB->findChild<MqttClient*>(), &MqttClient::subscribed);
    // B's receive loops that begin and end, counted on this thread.
    KcReceiveManager* worker = m_centreB->receiveManager();
    QObject counter;
    int loopsStarted = 0;
    int loopsEnded = 0;
    connect(worker, &QThread::started, &counter, [&loopsStarted] { ++loopsStarted; }, Qt::QueuedConnection);
    connect(worker, &QThread::finished, &counter, [&loopsEnded] { ++loopsEnded; }, Qt::QueuedConnection);
    for (int i = 0; i < Cycles; ++i) {
        m_centreB->exitCourseRoom();
        m_centreB->enterCourseRoom();
    }
    QTRY_COMPARE_WITH_TIMEOUT(subscribed.size(), Cycles, WaitMs);
    // Every loop that ended was followed by exactly one new one: one loop runs, as before. (A new
    // loop's start is reported from its thread, so it may come a moment later.)
    QTRY_COMPARE(loopsStarted, loopsEnded);
    QVERIFY(m_centreB->receiveManager()->isRunning());
    QVERIFY(m_centreB->receiveManager()->isLoopRunning());

    // Back in the room from sequence 0: the whole room is fetched again once (at the subscription,
    // or with the next announcement at the latest), the new stroke after it.
    m_canvasA.writeLine(strokeBatch("again", 50, 50));
    QVERIFY(waitForStrokeAtB("again"));
    QCOMPARE(replayedAtB("again", "D").size(), 1);
    QCOMPARE(replayedAtB("s1", "D").size(), before + 1);
}

QTEST_GUILESS_MAIN(TstWhiteboardE2e)
#include "tst_whiteboard_e2e.moc"
