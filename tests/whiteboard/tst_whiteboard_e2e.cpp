// Two classrooms of one course through a real MQTT broker and the back end's whiteboard message
// service, each with the real canvas program: classroom A (a child process playing the teacher's
// teaching window, with its canvas program beside it in a runtime folder of their own) draws;
// classroom B is this process (application properties are per process), playing the listener's
// teaching window towards its canvas program, a child in B's runtime folder at "4:3". Strokes are
// drawn on A's canvas through its probe, or sent as the frame shapes them (whole-number oid, "U"
// with x and y) by the stand-in canvas program in A's folder, which also sends the malformed texts.
// B's canvas is read through its probe. The service's fault injector and a broker restart stand in
// for a failing back end and network.
#include "kccanvasipctexts.h"
#include "kcclassroomservices.h"
#include "kceventcenter.h"
#include "kcinstalledprogram.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcmosquitto.h"
#include "kcpeerprocess.h"
#include "kcrawmqttclient.h"
#include "kcprobeclient.h"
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
#include <QProcess>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

using namespace KcCanvasIpc;

constexpr int WaitMs = 30000;
constexpr int UidA = 101;
constexpr int UidB = 202;
constexpr char Program[] = "VaronCanvas";
constexpr char CanvasView[] = "KcCanvasView";
// Oids of the stand-in's strokes, far from those the frame gives A's drawn strokes.
constexpr int FirstSentOid = 100000;
// How far a replayed stroke's centre may lie from the drawn one's, scaled (the replay smooths).
constexpr double CentreTolerance = 8;

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString key(int uid, int oid)
{
    return QStringLiteral("%1,%2").arg(uid).arg(oid);
}

QPointF centreOf(const QJsonObject& geometry)
{
    return QPointF(geometry.value("x").toDouble() + geometry.value("width").toDouble() / 2,
                   geometry.value("y").toDouble() + geometry.value("height").toDouble() / 2);
}

QSize sizeReportOf(const QString& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    if (message.value(EventIdKey).toString() != QLatin1String(CanvasWidthAndHeight))
        return QSize();
    return QSize(message.value(CanvasWidthKey).toInt(), message.value(CanvasHeightKey).toInt());
}

QByteArray httpGet(const QUrl& url)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(WaitMs))
        return QByteArray();
    return reply->readAll();
}

// A stroke batch as the frame's batching sender shapes it.
QString strokeBatch(int oid, double x, double y)
{
    const QJsonArray commands{
            QJsonObject{{"m_type", "D"}, {"x", x}, {"y", y}, {"uid", UidA}, {"oid", oid}, {"Color", "ff0000"}},
            QJsonObject{{"m_type", "M"}, {"x", x + 10}, {"y", y + 10}, {"uid", UidA}, {"oid", oid}},
            QJsonObject{{"m_type", "U"}, {"x", x + 20}, {"y", y + 20}, {"uid", UidA}, {"oid", oid}}};
    return compact(QJsonObject{{"eventid", "cmdarr"}, {"cmdarr", commands}});
}

} // namespace

class TstWhiteboardE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void drawnStrokeReachesTheOtherClassroomScaled();
    void batchesReachTheOtherClassroomOnce();
    void malformedInputIsDroppedWithoutHarm();
    void senderWithoutCanvasSizeIsRejected();
    void serviceFaultsLoseNoStroke_data();
    void serviceFaultsLoseNoStroke();
    void silentBrokerOutageLosesNoStroke();
    void serviceRestartLosesNoStroke();
    void serviceFromAnOlderStoreLosesNoStroke();
    void bogusAnnouncementHidesNoStroke();
    void quickExitAndEnterKeepsReceiving();
    void canvasOpenedLaterGetsTheHistory();
    void clearAllReachesTheOtherClassroom();

private:
    bool setFault(const QString& endpoint, const QString& mode, int count = 1, int ms = 0) const;
    // Sends a stroke batch shaped as the frame's from A's stand-in; its "uid,oid".
    QString sendStroke(double x, double y);
    // How often the stroke "uid,oid" is on B's page.
    int countAtB(const QString& strokeKey) const { return m_probeB->strokes(CanvasView).count(strokeKey); }
    bool waitForStrokeAtB(const QString& strokeKey) const;
    // The stored messages of the room: sequence number -> batch text.
    QMap<qint64, QString> storedMessages() const;
    // The number under which the service stored the envelope carrying the stroke oid; 0 if none.
    qint64 storedNumberOf(int oid) const;
    // The envelope of A carrying the stroke oid; {} if none.
    QJsonObject storedEnvelopeOf(int oid) const;
    // The highest "localNum" among A's stored envelopes.
    int lastLocalNumOfA() const;
    qint64 injectMessage(const QString& content);

    // A copy of the canvas program in a folder of its own with the given settings.
    QString installCanvas(const QString& name, const QByteArray& settings);
    // A's canvas started and opened by the teacher as the teaching window does it; A's reported size.
    bool openCanvasA();
    // B's canvas started and opened by a listener at "4:3"; B's reported size, then the history.
    bool openCanvasB();
    bool waitForTextAtB(const QString& text);

    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    QString m_room;
    std::unique_ptr<KcWebDataCommunite> m_relayB;
    std::unique_ptr<KcEventCenter> m_centreB;
    // B's teaching window towards its canvas program.
    std::unique_ptr<KcIPC> m_windowB;
    QStringList m_textsB;
    QSize m_sizeB;
    QString m_canvasProgramB;
    std::unique_ptr<QProcess> m_canvasB;
    std::unique_ptr<KcProbeClient> m_probeB;

    QString m_runtimeA;
    QProcessEnvironment m_environmentA;
    KcPeerProcess m_classroomA;
    KcPeerProcess m_senderA;
    std::unique_ptr<QProcess> m_canvasA;
    std::unique_ptr<KcProbeClient> m_probeA;
    QSize m_sizeA;

    int m_nextOid = FirstSentOid;
    // The stroke drawn on A's canvas through its probe, as "uid,oid".
    QString m_drawnKey;
};

void TstWhiteboardE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // Every canvas program started here carries the probe.
    qputenv("QT_PLUGIN_PATH", KC_PROBE_PLUGIN_DIR);
    qputenv("QT_QPA_GENERIC_PLUGINS", "kccanvasprobe");
    qputenv("KC_TEST_PROBE", QDir(m_roots.path()).filePath("probe").toUtf8());
    // A's canvas watches A's classroom program; B's classroom is this test, whose runtime root
    // was set after it started and so cannot be told from another classroom's: B's watchdog
    // looks once in ten minutes only.
    const QString programA = installCanvas("canvas-a", "[canvas]\nwatchedProgram=wb_classroom_peer\n");
    m_canvasProgramB = installCanvas("canvas-b", "[canvas]\nwatchIntervalMs=600000\n");
    QVERIFY(!programA.isEmpty() && !m_canvasProgramB.isEmpty());

    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_services = std::make_unique<KcClassroomServices>();
    m_services->setExtraArguments({"--mqtt-port", QString::number(m_broker.port())});
    m_services->setLogFile(QDir(m_roots.path()).filePath("classroom-services.log"));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
    m_room = QStringLiteral("wb-") + QUuid::createUuid().toString(QUuid::Id128).left(12);

    // Classroom B, here.
    QCoreApplication::instance()->setProperty("uid", QString::number(UidB));
    QCoreApplication::instance()->setProperty("courseid", m_room);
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
    m_windowB = std::make_unique<KcIPC>(KcIpcChannels::Canvas, false);
    connect(m_windowB.get(), &KcIPC::sigRecvInfo, this, [this](const QString& text) {
        m_textsB.append(text);
        // The listener window keeps the canvas size its canvas program reports.
        const QSize size = sizeReportOf(text);
        if (size.isValid()) {
            m_sizeB = size;
            QCoreApplication::instance()->setProperty("canvasWidth", size.width());
            QCoreApplication::instance()->setProperty("canvasHeight", size.height());
        }
    });
    m_probeB = std::make_unique<KcProbeClient>(m_roots.runtimeDir(), Program);
    QVERIFY(openCanvasB());

    // Classroom A and its canvas programs: a runtime folder (IPC channel, segment, probe) of their
    // own, the relay settings from the file the classroom program reads.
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
    m_runtimeA = m_roots.runtimeDir() + "-a";
    m_environmentA = m_roots.environment();
    m_environmentA.insert("KC_RUNTIME_DIR", m_runtimeA);
    m_environmentA.insert("KC_WBRELAY_INI", iniPath);
    QVERIFY2(m_classroomA.start(KC_WB_CLASSROOM_PEER,
                                {"--uid", QString::number(UidA), "--course", m_room, "--teaching-window"},
                                m_environmentA, WaitMs),
             qPrintable(m_classroomA.errorString()));
    QVERIFY2(m_senderA.start(KC_WB_CANVAS_STANDIN, {}, m_environmentA, WaitMs), qPrintable(m_senderA.errorString()));
    m_canvasA = std::make_unique<QProcess>();
    m_canvasA->setProcessChannelMode(QProcess::ForwardedChannels);
    m_canvasA->setProcessEnvironment(m_environmentA);
    m_canvasA->setProgram(programA);
    m_canvasA->setArguments({SpeakerOpenNetCanvas, QString::number(UidA)});
    m_probeA = std::make_unique<KcProbeClient>(m_runtimeA, Program);
    QVERIFY(openCanvasA());
}

void TstWhiteboardE2e::cleanup()
{
    QVERIFY(setFault("*", "none"));
}

void TstWhiteboardE2e::cleanupTestCase()
{
    for (QProcess* canvas : {m_canvasA.get(), m_canvasB.get()}) {
        if (canvas && canvas->state() != QProcess::NotRunning) {
            canvas->kill();
            canvas->waitForFinished();
        }
    }
    m_senderA.stop();
    m_classroomA.stop();
    m_windowB.reset();
    if (m_centreB)
        m_centreB->setWebDataCommunite(nullptr);
    m_centreB.reset();
    m_relayB.reset();
    m_services.reset();
}

QString TstWhiteboardE2e::installCanvas(const QString& name, const QByteArray& settings)
{
    const QString folder = QDir(m_roots.path()).filePath(name);
    QString error;
    if (!kcInstallProgram(KC_VARONCANVAS, folder, settings, &error)) {
        qWarning() << "canvas program not installed:" << error;
        return QString();
    }
    return folder + '/' + Program;
}

bool TstWhiteboardE2e::openCanvasA()
{
    const auto canvasSaid = [this](const QString& text) {
        return m_classroomA.waitForLine([&text](const QString& line) { return line == "canvas " + text; }, WaitMs);
    };
    m_canvasA->start();
    if (!m_canvasA->waitForStarted(WaitMs) || !canvasSaid(SpeakerOpenNetCanvasSuccess))
        return false;
    m_classroomA.writeLine("canvas " + compact(QJsonObject{{EventIdKey, OpenNetCanvasByTeacher}, {UidKey, UidA}}));
    if (!canvasSaid(OpenNetCanvasByTeacherSuccess))
        return false;
    for (const QString& text : m_classroomA.linesAfter("canvas")) {
        if (sizeReportOf(text).isValid())
            m_sizeA = sizeReportOf(text);
    }
    // The teacher's event centre asks for the history once the canvas reports it open.
    const int from = m_classroomA.lineCount();
    m_classroomA.writeLine("history");
    return m_sizeA.width() > 0 && m_sizeA.height() > 0
           && m_classroomA.waitForLine([](const QString& line) { return line == "ok"; }, WaitMs, from);
}

bool TstWhiteboardE2e::waitForTextAtB(const QString& text)
{
    const bool seen = QTest::qWaitFor([&] { return m_textsB.contains(text); }, WaitMs);
    if (!seen)
        qWarning() << "B's canvas program did not send" << text << "; it sent" << m_textsB;
    return seen;
}

bool TstWhiteboardE2e::openCanvasB()
{
    m_textsB.clear();
    m_sizeB = QSize();
    m_canvasB = std::make_unique<QProcess>();
    m_canvasB->setProcessChannelMode(QProcess::ForwardedChannels);
    m_canvasB->start(m_canvasProgramB, {ListenerOpenNetCanvas, QString::number(UidB)});
    if (!m_canvasB->waitForStarted(WaitMs) || !waitForTextAtB(ListenerOpenNetCanvasSuccess))
        return false;
    m_centreB->setNetCanvasOpen(true);
    m_windowB->sentInfo(compact(QJsonObject{{EventIdKey, OpenNetCanvasByListener}, {NetCanvasPropKey, "4:3"},
                                            {PropertyKey, QJsonObject{}}}));
    if (!waitForTextAtB(OpenNetCanvasByListenerSuccess))
        return false;
    m_centreB->requestHistoryData();
    return m_sizeB.width() > 0 && m_sizeB.height() > 0;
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

QString TstWhiteboardE2e::sendStroke(double x, double y)
{
    const int oid = m_nextOid++;
    m_senderA.writeLine(strokeBatch(oid, x, y));
    return key(UidA, oid);
}

bool TstWhiteboardE2e::waitForStrokeAtB(const QString& strokeKey) const
{
    const bool seen = QTest::qWaitFor([&] { return countAtB(strokeKey) > 0; }, WaitMs);
    if (!seen)
        qWarning() << "stroke" << strokeKey << "not on B's page";
    return seen;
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

qint64 TstWhiteboardE2e::storedNumberOf(int oid) const
{
    const QMap<qint64, QString> messages = storedMessages();
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        for (const QJsonValue& envelope : QJsonDocument::fromJson(it.value().toUtf8()).array()) {
            for (const QJsonValue& command : envelope.toObject().value("strokeData").toObject().value("cmdarr").toArray()) {
                if (command.toObject().value("oid") == QJsonValue(oid))
                    return it.key();
            }
        }
    }
    return 0;
}

QJsonObject TstWhiteboardE2e::storedEnvelopeOf(int oid) const
{
    const QJsonArray stored = QJsonDocument::fromJson(storedMessages().value(storedNumberOf(oid)).toUtf8()).array();
    return stored.size() == 1 ? stored.first().toObject() : QJsonObject();
}

int TstWhiteboardE2e::lastLocalNumOfA() const
{
    int last = 0;
    for (const QString& message : storedMessages()) {
        for (const QJsonValue& envelope : QJsonDocument::fromJson(message.toUtf8()).array()) {
            if (envelope.toObject().value("senderUid").toInt() == UidA)
                last = qMax(last, envelope.toObject().value("localNum").toInt());
        }
    }
    return last;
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

void TstWhiteboardE2e::drawnStrokeReachesTheOtherClassroomScaled()
{
    const QStringList before = m_probeA->strokes(CanvasView);
    const auto at = [](const char* cmd, int x, int y) { return QJsonObject{{"cmd", cmd}, {"view", CanvasView}, {"x", x}, {"y", y}}; };
    QVERIFY(m_probeA->ok(at("press", 200, 150)));
    QVERIFY(m_probeA->ok(at("move", 300, 200)));
    QVERIFY(m_probeA->ok(at("move", 450, 280)));
    QVERIFY(m_probeA->ok(at("release", 600, 350)));

    // A's page holds the stroke once, under A's uid.
    QStringList added;
    const auto newOnA = [&] {
        added = m_probeA->strokes(CanvasView);
        added.erase(std::remove_if(added.begin(), added.end(), [&before](const QString& k) { return before.contains(k); }),
                    added.end());
        return added;
    };
    QTRY_COMPARE_WITH_TIMEOUT(newOnA().size(), 1, WaitMs);
    m_drawnKey = added.first();
    QVERIFY2(m_drawnKey.startsWith(QString::number(UidA) + ','), qPrintable(m_drawnKey));
    const int oid = m_drawnKey.section(',', 1).toInt();

    // B replays it at A's points scaled by the two canvases' reported sizes.
    QVERIFY(waitForStrokeAtB(m_drawnKey));
    QTRY_VERIFY_WITH_TIMEOUT(storedNumberOf(oid) > 0 && m_centreB->currentSequence() >= storedNumberOf(oid), WaitMs);
    const QList<QJsonObject> drawn = m_probeA->strokeGeometries(CanvasView, m_drawnKey);
    QCOMPARE(drawn.size(), 1);
    const double widthScale = double(float(double(m_sizeB.width()) / m_sizeA.width()));
    const double heightScale = double(float(double(m_sizeB.height()) / m_sizeA.height()));
    QVERIFY2(qAbs(widthScale - 1) > 0.05 || qAbs(heightScale - 1) > 0.05, "the canvases must differ in size");
    const QPointF expected(centreOf(drawn.first()).x() * widthScale, centreOf(drawn.first()).y() * heightScale);
    // The stroke's later points may come in a later batch: its replay is waited for to the end.
    QPointF actual;
    int replayedItems = 0;
    const auto replayedWhole = [&] {
        const QList<QJsonObject> replayed = m_probeB->strokeGeometries(CanvasView, m_drawnKey);
        replayedItems = replayed.size();
        actual = replayed.isEmpty() ? QPointF() : centreOf(replayed.first());
        return replayedItems == 1 && qAbs(actual.x() - expected.x()) <= CentreTolerance
               && qAbs(actual.y() - expected.y()) <= CentreTolerance;
    };
    QVERIFY2(QTest::qWaitFor(replayedWhole, WaitMs),
             qPrintable(QStringLiteral("%1 item(s), replayed at (%2, %3), drawn scaled (%4, %5)")
                                .arg(replayedItems).arg(actual.x()).arg(actual.y()).arg(expected.x()).arg(expected.y())));
    QCOMPARE(m_probeA->strokes(CanvasView).count(m_drawnKey), 1);

    // What A posted: the envelope around the frame's commands, with the size A's canvas reported.
    const QJsonObject envelope = storedEnvelopeOf(oid);
    QCOMPARE(envelope.value("roomid").toString(), m_room);
    QCOMPARE(envelope.value("senderUid").toInt(), UidA);
    QCOMPARE(envelope.value("canvasWidth").toDouble(), double(m_sizeA.width()));
    QCOMPARE(envelope.value("canvasHeight").toDouble(), double(m_sizeA.height()));
    const QJsonObject down = envelope.value("strokeData").toObject().value("cmdarr").toArray().first().toObject();
    QCOMPARE(down.value("m_type").toString(), QStringLiteral("D"));
    QCOMPARE(down.value("uid").toInt(), UidA);
}

void TstWhiteboardE2e::batchesReachTheOtherClassroomOnce()
{
    QStringList sent;
    for (int i = 0; i < 3; ++i) {
        // One batch at a time, so that each fetch starts at the number of the one before.
        sent << sendStroke(100, 90);
        QVERIFY(waitForStrokeAtB(sent.last()));
    }
    const int lastOid = sent.last().section(',', 1).toInt();
    QTRY_COMPARE_WITH_TIMEOUT(m_centreB->currentSequence(), storedNumberOf(lastOid), WaitMs);
    const QStringList onB = m_probeB->strokes(CanvasView);
    for (const QString& strokeKey : qAsConst(sent))
        QCOMPARE(onB.count(strokeKey), 1); // replayed once, however often fetched

    // What A posted: the envelope around the canvas program's commands, numbered in order.
    const QJsonObject first = storedEnvelopeOf(sent.first().section(',', 1).toInt());
    const QJsonObject last = storedEnvelopeOf(lastOid);
    QCOMPARE(last.value("localNum").toInt(), first.value("localNum").toInt() + 2);
    QCOMPARE(last.value("strokeData").toObject(),
             (QJsonObject{{"cmdarr", QJsonDocument::fromJson(strokeBatch(lastOid, 100, 90).toUtf8()).object().value("cmdarr")}}));

    // A's own canvas never gets its own strokes back.
    const QStringList onA = m_probeA->strokes(CanvasView);
    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY2(!onA.contains(strokeKey), qPrintable(strokeKey));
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

    QVERIFY(setFault(endpoint, mode, count, ms));
    QStringList sent;
    for (int i = 0; i < 3; ++i)
        sent << sendStroke(100, 90);

    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY(waitForStrokeAtB(strokeKey));
    // Each once, in the order drawn.
    QStringList onPage = m_probeB->strokes(CanvasView);
    onPage.erase(std::remove_if(onPage.begin(), onPage.end(), [&sent](const QString& k) { return !sent.contains(k); }),
                 onPage.end());
    QCOMPARE(onPage, sent);
}

void TstWhiteboardE2e::malformedInputIsDroppedWithoutHarm()
{
    const int lastLocalNum = lastLocalNumOfA();
    // From A's canvas channel: texts the event centre must not pass on.
    for (const QString& text : {QStringLiteral("garbage"), QStringLiteral("[]"), QStringLiteral("{}"),
                                QStringLiteral(R"({"eventid":"cmdarr","cmdarr":"D"})"),
                                QStringLiteral(R"({"eventid":"ID_SOMETHING_ELSE","cmdarr":[]})"),
                                QStringLiteral(R"({"eventid":"cmdarr","cmdarr":[{"oid":)")})
        m_senderA.writeLine(text);

    // In the room: messages no classroom program writes.
    const QJsonObject badCommand{{"m_type", "D"}, {"x", 1}, {"y", 1}, {"uid", 303}, {"oid", 1}};
    QJsonObject badEnvelope{{"roomid", m_room}, {"senderUid", 303}, {"canvasWidth", 100}, {"canvasHeight", 100},
                            {"strokeData", QJsonObject{{"cmdarr", compact(badCommand)}}}};
    const QStringList contents{"not json", R"({"jsonarray":[]})", R"([1,"x",null])",
                               QString::fromUtf8(QJsonDocument(QJsonArray{badEnvelope}).toJson())};
    qint64 last = 0;
    for (const QString& content : contents) {
        last = injectMessage(content);
        QVERIFY(last > 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_centreB->currentSequence() >= last, WaitMs);

    const QString after = sendStroke(200, 300);
    QVERIFY(waitForStrokeAtB(after));
    QCOMPARE(countAtB(after), 1);
    // The dropped texts used up no numbers: the stroke is A's next envelope.
    QCOMPARE(storedEnvelopeOf(after.section(',', 1).toInt()).value("localNum").toInt(), lastLocalNum + 1);
    QVERIFY(!m_probeB->strokes(CanvasView).join(' ').contains("303,"));
    QVERIFY(m_centreB->receiveManager()->isLoopRunning());
    QCOMPARE(m_canvasB->state(), QProcess::Running);
    QCOMPARE(m_canvasA->state(), QProcess::Running);
}

void TstWhiteboardE2e::senderWithoutCanvasSizeIsRejected()
{
    int from = m_classroomA.lineCount();
    m_classroomA.writeLine("size 0 0");
    QVERIFY(m_classroomA.waitForLine([](const QString& line) { return line == "ok"; }, WaitMs, from));
    const QString zero = sendStroke(10, 10);
    const int zeroOid = zero.section(',', 1).toInt();
    qint64 zeroNumber = 0;
    QTRY_VERIFY_WITH_TIMEOUT((zeroNumber = storedNumberOf(zeroOid)) > 0, WaitMs);
    // B fetched it and dropped it rather than dividing by 0.
    QTRY_VERIFY_WITH_TIMEOUT(m_centreB->currentSequence() >= zeroNumber, WaitMs);

    from = m_classroomA.lineCount();
    m_classroomA.writeLine(QStringLiteral("size %1 %2").arg(m_sizeA.width()).arg(m_sizeA.height()));
    QVERIFY(m_classroomA.waitForLine([](const QString& line) { return line == "ok"; }, WaitMs, from));
    const QString sized = sendStroke(10, 10);
    QVERIFY(waitForStrokeAtB(sized));
    QCOMPARE(countAtB(zero), 0);
}

void TstWhiteboardE2e::silentBrokerOutageLosesNoStroke()
{
    constexpr int BeforeOutage = 40;
    constexpr int DuringOutage = 5;
    constexpr int OutageMs = 7000;

    QStringList sent;
    for (int i = 1; i <= BeforeOutage; ++i)
        sent << sendStroke(i, i);
    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY(waitForStrokeAtB(strokeKey));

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
        sent << sendStroke(i, i);
    QTRY_VERIFY_WITH_TIMEOUT(storedNumberOf(sent.last().section(',', 1).toInt()) > 0, WaitMs);
    QTest::qWait(int(qMax<qint64>(0, OutageMs - outage.elapsed())));
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));

    // Nothing more is drawn: B finds the missing strokes once its relay is subscribed again.
    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY(waitForStrokeAtB(strokeKey));
    QVERIFY(!backB.isEmpty());
    const QStringList onPage = m_probeB->strokes(CanvasView);
    for (const QString& strokeKey : qAsConst(sent))
        QCOMPARE(onPage.count(strokeKey), 1);
    // A is back in the room too before the next test.
    QVERIFY(m_classroomA.waitForLine([](const QString& line) { return line == "subscribed"; }, WaitMs, linesOfA));
}

// The back end is killed while A draws and started again on its port: what A drew meanwhile is
// stored once it is back, under numbers after the ones handed out before, and reaches B once;
// a canvas opened later still gets the whole room.
void TstWhiteboardE2e::serviceRestartLosesNoStroke()
{
    constexpr int Strokes = 15;
    constexpr int KilledAfter = 3;
    constexpr int RestartedAfter = 9;
    QStringList sent;
    for (int i = 1; i <= Strokes; ++i) {
        sent << sendStroke(20 * i, 40);
        if (i == KilledAfter) {
            QVERIFY(waitForStrokeAtB(sent.last()));
            m_services->kill();
        }
        if (i == RestartedAfter)
            QVERIFY2(m_services->restart(), qPrintable(m_services->errorString()));
        QTest::qWait(300);
    }
    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY(waitForStrokeAtB(strokeKey));
    QStringList onPage = m_probeB->strokes(CanvasView);
    for (const QString& strokeKey : qAsConst(sent))
        QCOMPARE(onPage.count(strokeKey), 1);

    // The service kept the room and numbered on: every stroke is stored, those drawn while it was
    // away (queued, then posted together) after those stored before it went.
    QList<qint64> numbers;
    for (const QString& strokeKey : qAsConst(sent))
        numbers.append(storedNumberOf(strokeKey.section(',', 1).toInt()));
    QVERIFY(!numbers.contains(0));
    for (int i = KilledAfter; i < Strokes; ++i)
        QVERIFY2(numbers.at(i) > numbers.at(KilledAfter - 1), qPrintable(QString::number(i)));

    // A canvas opened afterwards gets the room's history from the restarted service.
    m_windowB->sentInfo(CloseNetCanvasByListener);
    QVERIFY(m_canvasB->waitForFinished(WaitMs));
    m_centreB->setNetCanvasOpen(false);
    QSignalSpy subscribed(m_relayB->findChild<MqttClient*>(), &MqttClient::subscribed);
    m_centreB->exitCourseRoom();
    m_centreB->enterCourseRoom();
    QVERIFY(subscribed.wait(WaitMs));
    QVERIFY(openCanvasB());
    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY(waitForStrokeAtB(strokeKey));
    onPage = m_probeB->strokes(CanvasView);
    for (const QString& strokeKey : qAsConst(sent))
        QCOMPARE(onPage.count(strokeKey), 1);
}

// The back end comes back from an older copy of its store: it hands out numbers B has fetched
// before, for new batches. B follows the room anew; every new stroke arrives, none twice.
void TstWhiteboardE2e::serviceFromAnOlderStoreLosesNoStroke()
{
    const QString store = m_services->whiteboardStoreFile();
    const QString older = store + QStringLiteral(".older");
    QVERIFY(m_services->stop());
    QFile::remove(older);
    QVERIFY(QFile::copy(store, older));
    QVERIFY2(m_services->restart(), qPrintable(m_services->errorString()));

    QStringList sent;
    for (int i = 1; i <= 5; ++i) {
        sent << sendStroke(30 * i, 200);
        QVERIFY(waitForStrokeAtB(sent.last()));
    }
    const qint64 reached = m_centreB->currentSequence();

    QVERIFY(m_services->stop());
    QVERIFY(QFile::remove(store));
    QVERIFY(QFile::copy(older, store));
    QVERIFY2(m_services->restart(), qPrintable(m_services->errorString()));
    for (int i = 1; i <= 5; ++i) {
        sent << sendStroke(30 * i, 260);
        QTest::qWait(200);
    }
    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY(waitForStrokeAtB(strokeKey));
    // The new strokes carry numbers at or below those fetched before.
    QVERIFY(storedNumberOf(sent.last().section(',', 1).toInt()) <= reached);
    const QStringList onPage = m_probeB->strokes(CanvasView);
    for (const QString& strokeKey : qAsConst(sent))
        QCOMPARE(onPage.count(strokeKey), 1);
}

// A number announced on the room's topic far beyond any the service handed out hides nothing.
void TstWhiteboardE2e::bogusAnnouncementHidesNoStroke()
{
    KcRawMqttClient stranger(m_broker.host(), m_broker.port());
    QCOMPARE(stranger.connect(QString(), QString()), KcRawMqttClient::Success);
    QSignalSpy announced(m_relayB.get(), &KcWebDataCommunite::sigIndexUpdate);
    const int published = stranger.publish(m_room, QByteArray::number(std::numeric_limits<qint64>::max()));
    QVERIFY(published == KcRawMqttClient::Success || published == KcRawMqttClient::NoMatchingSubscribers);
    const auto heard = [&announced] {
        for (const QList<QVariant>& arguments : announced) {
            if (arguments.first().toLongLong() == std::numeric_limits<qint64>::max())
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heard(), WaitMs);

    QStringList sent;
    for (int i = 1; i <= 5; ++i) {
        sent << sendStroke(40 * i, 320);
        QTest::qWait(200);
    }
    for (const QString& strokeKey : qAsConst(sent))
        QVERIFY(waitForStrokeAtB(strokeKey));
    QVERIFY(m_centreB->newestSequence() < std::numeric_limits<qint64>::max());
    const QStringList onPage = m_probeB->strokes(CanvasView);
    for (const QString& strokeKey : qAsConst(sent))
        QCOMPARE(onPage.count(strokeKey), 1);
}

void TstWhiteboardE2e::quickExitAndEnterKeepsReceiving()
{
    constexpr int Cycles = 20;
    const int before = countAtB(m_drawnKey);
    QVERIFY(before > 0);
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
    // or with the next announcement at the latest), the new stroke after it; the canvas program
    // draws what it is given, so the stroke drawn first is on B's page once more.
    const QString again = sendStroke(50, 50);
    QVERIFY(waitForStrokeAtB(again));
    QCOMPARE(countAtB(again), 1);
    QTRY_COMPARE_WITH_TIMEOUT(countAtB(m_drawnKey), before + 1, WaitMs);
}

void TstWhiteboardE2e::canvasOpenedLaterGetsTheHistory()
{
    // The listener closes the whiteboard: its canvas program ends, and B leaves the room and comes
    // back (from sequence 0) while the whiteboard is closed, so nothing is fetched meanwhile.
    m_windowB->sentInfo(CloseNetCanvasByListener);
    QVERIFY(m_canvasB->waitForFinished(WaitMs));
    QCOMPARE(m_canvasB->exitCode(), 0);
    m_centreB->setNetCanvasOpen(false);
    QSignalSpy subscribed(m_relayB->findChild<MqttClient*>(), &MqttClient::subscribed);
    m_centreB->exitCourseRoom();
    m_centreB->enterCourseRoom();
    QVERIFY(subscribed.wait(WaitMs));
    // Drawn on A meanwhile.
    const QString meanwhile = sendStroke(300, 300);
    QTRY_VERIFY_WITH_TIMEOUT(storedNumberOf(meanwhile.section(',', 1).toInt()) > 0, WaitMs);

    // A canvas opened now gets the whole board through the history request, each stroke once.
    QVERIFY(openCanvasB());
    QVERIFY(waitForStrokeAtB(m_drawnKey));
    QVERIFY(waitForStrokeAtB(meanwhile));
    const QStringList onPage = m_probeB->strokes(CanvasView);
    QCOMPARE(onPage.count(m_drawnKey), 1);
    QCOMPARE(onPage.count(meanwhile), 1);
}

void TstWhiteboardE2e::clearAllReachesTheOtherClassroom()
{
    QVERIFY(!m_probeB->strokes(CanvasView).isEmpty());
    QVERIFY(m_probeA->ok(QJsonObject{{"cmd", "click"}, {"button", "clearBtn"}}));
    QVERIFY(m_probeA->ok(QJsonObject{{"cmd", "click"}, {"button", "ClearAllBtn"}}));
    QTRY_VERIFY_WITH_TIMEOUT(m_probeA->strokes(CanvasView).isEmpty(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_probeB->strokes(CanvasView).isEmpty(), WaitMs);
    QCOMPARE(m_canvasB->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TstWhiteboardE2e)
#include "tst_whiteboard_e2e.moc"
