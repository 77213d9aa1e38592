#include "kccanvasipctexts.h"
#include "kcinstalledprogram.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kctestroots.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace KcCanvasIpc;

namespace {

constexpr int StartTimeoutMs = 30000;

QString json(const char* eventId, QJsonObject members = {})
{
    members.insert(QLatin1String(EventIdKey), QLatin1String(eventId));
    return QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
}

// One request line to the program's probe; its one answer line, or {} when none came.
QJsonObject askProbe(const QString& socketPath, const QByteArray& line)
{
    // A refused or missing socket is tried again: a sanitized program on a loaded machine may
    // not have reached its probe yet.
    QLocalSocket socket;
    QDeadlineTimer deadline(StartTimeoutMs);
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired()) {
            qWarning() << "probe" << socketPath << "not reached:" << socket.errorString();
            return {};
        }
        QTest::qWait(50);
    }
    socket.write(line + '\n');
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(StartTimeoutMs)) {
            qWarning() << "probe" << socketPath << "gave no answer to" << line << ":" << socket.errorString();
            return {};
        }
    }
    return QJsonDocument::fromJson(socket.readLine()).object();
}

} // namespace

// The canvas program as the classroom program drives it: started with a request id and a uid,
// answered on the canvas channel, which this test plays the classroom side of. Each case runs in
// runtime and data folders of its own, beside a stand-in classroom program the watchdog watches.
class TstCanvasProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startReply_data();
    void startReply();
    void secondStartExitsSilently();
    void startAfterKilledInstance();
    void watchdogEndsWithClassroomProgram();
    void closeMessages_data();
    void closeMessages();
    void probeAnswers_data();
    void probeAnswers();
    void probeOffWithoutVariable();

private:
    QString probeSocket() const { return m_roots->runtimeDir() + "/kcprobe-VaronCanvas.sock"; }
    std::unique_ptr<QProcess> startCanvas(const QStringList& arguments);
    // Waits for the start reply; the texts received so far are then cleared.
    bool waitForStartReply(const QString& reply);
    static bool endedWithZero(QProcess& process);

    std::unique_ptr<KcTestRoots> m_roots;
    std::unique_ptr<KcIPC> m_classroom;
    QStringList m_received;
    QString m_program;
    std::unique_ptr<QProcess> m_watched;
    QList<std::shared_ptr<QProcess>> m_canvases;
};

void TstCanvasProgram::initTestCase()
{
    // Every canvas program started here carries the probe.
    qputenv("QT_PLUGIN_PATH", KC_PROBE_PLUGIN_DIR);
    qputenv("QT_QPA_GENERIC_PLUGINS", "kccanvasprobe");
}

void TstCanvasProgram::init()
{
    m_roots = std::make_unique<KcTestRoots>();
    QVERIFY(m_roots->isValid());
    qputenv("KC_TEST_PROBE", (m_roots->path() + "/probe").toUtf8());
    QString error;
    const QString folder = m_roots->path() + "/bin";
    QVERIFY2(kcInstallProgram(KC_VARONCANVAS, folder, "[canvas]\nwatchIntervalMs=200\n", &error), qPrintable(error));
    m_program = folder + "/VaronCanvas";

    // This classroom's program as the watchdog sees it: a process named VaronClass.
    const QString watched = m_roots->path() + "/classroom/VaronClass";
    QVERIFY(QDir().mkpath(m_roots->path() + "/classroom"));
    QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), watched));
    m_watched = std::make_unique<QProcess>();
    m_watched->start(watched, {"600"});
    QVERIFY(m_watched->waitForStarted());

    m_received.clear();
    m_classroom = std::make_unique<KcIPC>(KcIpcChannels::Canvas, false);
    connect(m_classroom.get(), &KcIPC::sigRecvInfo, this, [this](const QString& text) { m_received.append(text); });
}

void TstCanvasProgram::cleanup()
{
    for (const std::shared_ptr<QProcess>& canvas : qAsConst(m_canvases)) {
        if (canvas->state() != QProcess::NotRunning) {
            canvas->kill();
            canvas->waitForFinished();
        }
    }
    m_canvases.clear();
    if (m_watched) {
        m_watched->kill();
        m_watched->waitForFinished();
        m_watched.reset();
    }
    m_classroom.reset();
    m_roots.reset();
}

std::unique_ptr<QProcess> TstCanvasProgram::startCanvas(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(m_program, arguments);
    return process;
}

bool TstCanvasProgram::waitForStartReply(const QString& reply)
{
    if (!QTest::qWaitFor([this] { return !m_received.isEmpty(); }, StartTimeoutMs))
        qWarning() << "no start reply";
    const QStringList received = m_received;
    m_received.clear();
    if (received != QStringList{reply})
        qWarning() << "start replies:" << received;
    return received == QStringList{reply};
}

bool TstCanvasProgram::endedWithZero(QProcess& process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(StartTimeoutMs))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void TstCanvasProgram::startReply_data()
{
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("uidProperty");

    QTest::newRow("booth canvas") << SpeakerOpenVisualizerCanvas << "7" << SpeakerOpenVisualizerCanvasSuccess << 7;
    QTest::newRow("teacher's net canvas") << SpeakerOpenNetCanvas << "200101" << SpeakerOpenNetCanvasSuccess << 200101;
    QTest::newRow("listener's net canvas") << ListenerOpenNetCanvas << "200102" << ListenerOpenNetCanvasSuccess << 200102;
    QTest::newRow("unknown request, uid no number") << "x" << "abc" << QString() << 0;
    QTest::newRow("no arguments") << QString() << QString() << QString() << 0;
}

void TstCanvasProgram::startReply()
{
    QFETCH(QString, requestId);
    QFETCH(QString, uid);
    QFETCH(QString, reply);
    QFETCH(int, uidProperty);

    QStringList arguments;
    if (!requestId.isEmpty())
        arguments << requestId << uid;
    std::shared_ptr<QProcess> canvas = startCanvas(arguments);
    m_canvases.append(canvas);
    QVERIFY(waitForStartReply(reply));
    QCOMPARE(canvas->state(), QProcess::Running);

    const QJsonObject uidAnswer = askProbe(probeSocket(), R"({"cmd":"property","name":"uid"})");
    QCOMPARE(uidAnswer.value("ok"), QJsonValue(true));
    QCOMPARE(uidAnswer.value("value"), QJsonValue(uidProperty));
    // Nothing is shown before the classroom side's open message.
    const QJsonObject windows = askProbe(probeSocket(), R"({"cmd":"windows"})");
    QCOMPARE(windows.value("ok"), QJsonValue(true));
    QCOMPARE(windows.value("windows"), QJsonValue(QJsonArray()));
}

void TstCanvasProgram::secondStartExitsSilently()
{
    std::shared_ptr<QProcess> first = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(first);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));

    std::shared_ptr<QProcess> second = startCanvas({SpeakerOpenVisualizerCanvas, "8"});
    m_canvases.append(second);
    QVERIFY(endedWithZero(*second));

    // The first one still answers, and the second never did.
    m_classroom->sentInfo(CloseNetCanvasTeacherKickOff);
    QTRY_VERIFY_WITH_TIMEOUT(!m_received.isEmpty(), StartTimeoutMs);
    QCOMPARE(m_received, QStringList{CloseNetCanvasFromExe});
    QCOMPARE(first->state(), QProcess::Running);
}

void TstCanvasProgram::startAfterKilledInstance()
{
    std::shared_ptr<QProcess> first = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(first);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished());

    std::shared_ptr<QProcess> next = startCanvas({ListenerOpenNetCanvas, "7"});
    m_canvases.append(next);
    QVERIFY(waitForStartReply(ListenerOpenNetCanvasSuccess));
    QCOMPARE(next->state(), QProcess::Running);
}

void TstCanvasProgram::watchdogEndsWithClassroomProgram()
{
    std::shared_ptr<QProcess> canvas = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(canvas);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));

    m_watched->kill();
    QVERIFY(m_watched->waitForFinished());
    QVERIFY(endedWithZero(*canvas));
}

void TstCanvasProgram::closeMessages_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("ends");

    const QString openBooth = json(OpenVisualizerCanvas, {{"uid", 7}});
    const QString showExit = json(NetworkChangedShowExit, {{"isShow", true}});
    // A kick-off always answers: its reply shows that the messages before it were handled.
    QTest::newRow("kick-off, net canvas") << QStringList{CloseNetCanvasTeacherKickOff}
                                          << QStringList{CloseNetCanvasFromExe} << false;
    QTest::newRow("teacher close while the booth canvas is open")
        << QStringList{openBooth, CloseNetCanvasTeacher, CloseNetCanvasTeacherKickOff}
        << QStringList{CloseVisualizerCanvasFromExe, CloseVisualizerCanvasFromExe} << false;
    QTest::newRow("booth close with the end flag") << QStringList{CloseNetCanvasByListener, CloseVisualizerWidget}
                                                   << QStringList{} << true;
    QTest::newRow("booth close after the teacher's close") << QStringList{openBooth, CloseNetCanvasTeacher, CloseVisualizerWidget}
                                                           << QStringList{CloseVisualizerCanvasFromExe} << true;
    QTest::newRow("booth close without the end flag") << QStringList{CloseVisualizerWidget, CloseNetCanvasTeacherKickOff}
                                                      << QStringList{CloseNetCanvasFromExe} << false;
    QTest::newRow("NO_END_EXE clears the end flag")
        << QStringList{CloseNetCanvasByListener, CloseNetCanvasByListenerNoEnd, CloseVisualizerWidget, CloseNetCanvasTeacherKickOff}
        << QStringList{CloseNetCanvasFromExe} << false;
    QTest::newRow("network notice clears the end flag")
        << QStringList{CloseNetCanvasByListener, showExit, CloseVisualizerWidget, CloseNetCanvasTeacherKickOff}
        << QStringList{CloseNetCanvasFromExe} << false;
    QTest::newRow("bare-only id as JSON, bare id with a blank, other case")
        << QStringList{json(CloseNetCanvasByListener), QString(CloseNetCanvasByListener) + ' ',
                       QString(CloseNetCanvasByListener).toLower(), CloseVisualizerWidget, CloseNetCanvasTeacherKickOff}
        << QStringList{CloseNetCanvasFromExe} << false;
    QTest::newRow("booth open as a bare id") << QStringList{OpenVisualizerCanvas, CloseNetCanvasTeacherKickOff}
                                             << QStringList{CloseNetCanvasFromExe} << false;
}

void TstCanvasProgram::closeMessages()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, replies);
    QFETCH(bool, ends);

    std::shared_ptr<QProcess> canvas = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(canvas);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));
    for (const QString& message : qAsConst(messages))
        m_classroom->sentInfo(message);

    if (ends)
        QVERIFY(endedWithZero(*canvas));
    QTRY_VERIFY_WITH_TIMEOUT(m_received.size() >= replies.size(), StartTimeoutMs);
    QCOMPARE(m_received, replies);
    QCOMPARE(canvas->state(), ends ? QProcess::NotRunning : QProcess::Running);
}

void TstCanvasProgram::probeAnswers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error"); // a part of the error text

    QTest::newRow("no JSON") << QByteArray("press here") << false << "";
    QTest::newRow("JSON array") << QByteArray("[]") << false << "not a JSON object";
    QTest::newRow("unknown command") << QByteArray(R"({"cmd":"explode"})") << false << "unknown command";
    QTest::newRow("press without a view") << QByteArray(R"({"cmd":"press","view":"QGraphicsView","x":1,"y":2})") << false
                                          << "no visible view";
    QTest::newRow("click without a button") << QByteArray(R"({"cmd":"click","button":"ID_EXIT"})") << false
                                            << "no visible button";
    QTest::newRow("property") << QByteArray(R"({"cmd":"property","name":"scalefactor"})") << true << "";
}

void TstCanvasProgram::probeAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    std::shared_ptr<QProcess> canvas = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(canvas);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));
    const QJsonObject answer = askProbe(probeSocket(), request);
    QCOMPARE(answer.value("ok"), QJsonValue(ok));
    QVERIFY2(answer.value("error").toString().contains(error), qPrintable(answer.value("error").toString()));
    // The probe goes on answering after a bad request.
    QCOMPARE(askProbe(probeSocket(), R"({"cmd":"windows"})").value("ok"), QJsonValue(true));
}

void TstCanvasProgram::probeOffWithoutVariable()
{
    qunsetenv("KC_TEST_PROBE");
    std::shared_ptr<QProcess> canvas = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(canvas);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));
    QVERIFY(!QFileInfo::exists(probeSocket()));
    QCOMPARE(askProbe(probeSocket(), R"({"cmd":"windows"})"), QJsonObject());
}

QTEST_MAIN(TstCanvasProgram)
#include "tst_canvasprogram.moc"
