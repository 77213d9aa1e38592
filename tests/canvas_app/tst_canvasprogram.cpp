/*
 * Runs the canvas program as a child process and checks it from two sides: the texts it sends on
 * the canvas channel, where the test plays the classroom, and the answers of a probe inside the
 * program, which lists windows and page items and performs clicks. init() has to set up the
 * folders, the installed program, the watched process and the channel before a case starts a
 * canvas. A case then waits for the start reply, sends messages and compares what m_received has
 * gathered. The comparing helpers empty that list, so each check covers just the texts since the
 * one before. cleanup() ends the processes even when a case stopped at a failed check.
 */
#include "kccanvasipctexts.h"
#include "kcinstalledprogram.h"
#include "kcipc.h"
#include "kcipcchannels.h"
#include "kcstrokesegment.h"
#include "kctestroots.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace KcCanvasIpc;

namespace {

// A sanitized program on a busy machine has been seen to need more than 30 s to open its windows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int StartTimeoutMs = 90000;
#else
constexpr int StartTimeoutMs = 30000;
#endif
// The probe answers on the program's GUI thread at once.
constexpr int AnswerTimeoutMs = 5000;

// QJsonObject keeps its keys sorted, so the compact text is the same whatever order the members
// are given in. receivedAre() depends on this when it compares whole texts. An eventid already
// among the members is replaced.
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
    // One deadline covers all connection attempts together, not each attempt anew.
    QDeadlineTimer deadline(StartTimeoutMs);
    for (;;) {
        socket.connectToServer(socketPath);
        // A refused or missing socket makes this return early, long before the time given. The
        // lower bound of 1 ms still allows one real attempt when the deadline has just run out.
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired()) {
            qWarning() << "probe" << socketPath << "not reached:" << socket.errorString();
            return {};
        }
        // The pause keeps the loop from spinning on a missing socket. qWait() runs the event loop,
        // so channel texts can go on arriving in m_received meanwhile.
        QTest::qWait(50);
    }
    socket.write(line + '\n');
    // An answer may come in several pieces, so reading waits for a complete line. AnswerTimeoutMs
    // starts again with each piece.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(AnswerTimeoutMs)) {
            qWarning() << "probe" << socketPath << "gave no answer to" << line << ":" << socket.errorString();
            return {};
        }
    }
    // A line that does not parse gives an empty object, which callers treat like no answer.
    return QJsonDocument::fromJson(socket.readLine()).object();
}

// Stands for the net canvas's size report, whose values depend on the screen.
const QString SizeReport = QStringLiteral("<size>");
// Stands for the batch a press at (50, 50) starts: the stroke's "D" by uid 7, its oid drawn.
const QString PressBatch = QStringLiteral("<press batch>");
// These are compared with, or sent as, the class names the probe knows, so a renamed class or a
// changed namespace in the program has to be followed here.
constexpr char NetWindow[] = "CanvasProgram::KcNetCanvasWidget";
constexpr char BoothWindow[] = "KcVisualizerCanvasWidget";
constexpr char CanvasView[] = "KcCanvasView";
// How long a program that is not to end is watched for ending after its last message (several
// times the canvas's slide-out).
constexpr int SettleMs = 1500;

QString openTeacher()
{
    return json(OpenNetCanvasByTeacher);
}

// The ratio is sent as text such as "4:3". The size report that comes back is then checked against
// the same ratio as a number, 4.0 / 3.
QString openListener(const char* ratio)
{
    return json(OpenNetCanvasByListener, {{NetCanvasPropKey, ratio}, {PropertyKey, QJsonObject{}}});
}

QString openBooth()
{
    return json(OpenVisualizerCanvas, {{UidKey, 7}});
}

// One segment record {"jsonarray": [one batch scaled by 1]} of commands written as
// "D uid oid x y colour" or "M|U uid oid x y".
QByteArray strokeRecord(const QStringList& commands)
{
    // For example "D 9 1 10 10 ff0000" becomes m_type "D", uid 9, oid 1, x 10, y 10 and Color
    // "ff0000". The first five words are required; words are split at single blanks, so a doubled
    // blank would shift the fields.
    QJsonArray array;
    for (const QString& text : commands) {
        const QStringList f = text.split(' ');
        QJsonObject command{{"m_type", f[0]}, {"uid", f[1].toInt()}, {"oid", f[2].toInt()},
                            {"x", f[3].toDouble()}, {"y", f[4].toDouble()}};
        // Only a command with a sixth word carries a colour, which in these tests is the "D" that
        // begins a stroke.
        if (f.size() > 5)
            command.insert("Color", f[5]);
        array.append(command);
    }
    const QJsonObject batch{{CmdArrKey, array}, {"widthScale", 1}, {"heightScale", 1}};
    return QJsonDocument(QJsonObject{{"jsonarray", QJsonArray{batch}}}).toJson(QJsonDocument::Compact);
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
    void openClose_data();
    void openClose();
    void windowButtons_data();
    void windowButtons();
    void segmentReplay_data();
    void segmentReplay();
    void clearButtons_data();
    void clearButtons();
    void probeAnswers_data();
    void probeAnswers();
    void probeOffWithoutVariable();

private:
    QString probeSocket() const { return m_roots->runtimeDir() + "/kcprobe-VaronCanvas.sock"; }
    std::unique_ptr<QProcess> startCanvas(const QStringList& arguments);
    // Waits for the start reply; the texts received so far are then cleared.
    bool waitForStartReply(const QString& reply);
    // Waits up to StartTimeoutMs for the process to end by itself. A kill or a crash counts as
    // failure, as does any exit code but 0.
    static bool endedWithZero(QProcess& process);
    // Whether the texts received match expected (SizeReport: the size report at ratio).
    bool receivedAre(const QStringList& expected, double ratio);
    // Sorted class names of the visible canvas windows. The list is also empty when the probe
    // gives no answer.
    QStringList visibleWindows();
    // The page's stroke items as "uid,oid", in the page's order.
    QStringList strokes();
    // Sends a request that should succeed, such as a click, and logs the answer when it does not.
    // A missing answer has no "ok" member and so counts as failure.
    bool probeOk(const QByteArray& request);
    // Starts a canvas with uid 7 and waits for its start reply; null when the reply is not the
    // expected one.
    std::shared_ptr<QProcess> startAnswered(const QString& requestId, const QString& reply);

    // Owns the folders of the running case. Made first in init() and released last in cleanup(),
    // since the programs and the channel are used inside them.
    std::unique_ptr<KcTestRoots> m_roots;
    // The classroom's end of the canvas channel: sentInfo() speaks to the program, and what it
    // sends back is gathered in m_received.
    std::unique_ptr<KcIPC> m_classroom;
    // Texts from the program in order of arrival. waitForStartReply() and receivedAre() empty it
    // whether they succeed or not, and some cases do so themselves to drop the replies to an open.
    QStringList m_received;
    QString m_program;
    std::unique_ptr<QProcess> m_watched;
    // Every canvas a case starts is added here before the first check on it, because a failed
    // QVERIFY leaves the case at once and cleanup() must still find the process.
    QList<std::shared_ptr<QProcess>> m_canvases;
};

void TstCanvasProgram::initTestCase()
{
    // Every canvas program started here carries the probe.
    qputenv("QT_PLUGIN_PATH", KC_PROBE_PLUGIN_DIR);
    // Child processes inherit the environment, and Qt loads the plugins named here when a GUI
    // application object is created. The test's own application object exists by now, so the probe
    // goes into the started programs and not into the test.
    qputenv("QT_QPA_GENERIC_PLUGINS", "kccanvasprobe");
}

void TstCanvasProgram::init()
{
    m_roots = std::make_unique<KcTestRoots>();
    QVERIFY(m_roots->isValid());
    // Set again for each case, as the folder changes and probeOffWithoutVariable() removes the
    // variable.
    qputenv("KC_TEST_PROBE", (m_roots->path() + "/probe").toUtf8());
    QString error;
    const QString folder = m_roots->path() + "/bin";
    // The settings text asks for a watch every 200 ms, well within the StartTimeoutMs that the
    // watchdog case allows for the program to end.
    QVERIFY2(kcInstallProgram(KC_VARONCANVAS, folder, "[canvas]\nwatchIntervalMs=200\n", &error), qPrintable(error));
    m_program = folder + "/VaronCanvas";

    // This classroom's program as the watchdog sees it: a process named VaronClass.
    const QString watched = m_roots->path() + "/classroom/VaronClass";
    QVERIFY(QDir().mkpath(m_roots->path() + "/classroom"));
    // A copy of "sleep" under the wanted file name gives a harmless long-running process of that
    // name. QFile::copy() keeps the execute permission, and the check fails if no "sleep" is
    // found.
    QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), watched));
    m_watched = std::make_unique<QProcess>();
    m_watched->start(watched, {"600"});
    QVERIFY(m_watched->waitForStarted());

    m_received.clear();
    // The channel is opened and connected before any canvas is started, so that the start reply
    // finds a listener.
    m_classroom = std::make_unique<KcIPC>(KcIpcChannels::Canvas, false);
    connect(m_classroom.get(), &KcIPC::sigRecvInfo, this, [this](const QString& text) { m_received.append(text); });
}

void TstCanvasProgram::cleanup()
{
    // The canvases go before the process they watch, so they are ended by the kill here and not by
    // their own watchdog. Waiting after each kill makes sure that no program still uses the
    // folders when m_roots is released.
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
    // The child's output goes straight to the test's own, so its warnings and sanitizer reports
    // show up in the test log.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // start() does not wait. A program that cannot be started is noticed later, when its start
    // reply fails to come.
    process->start(m_program, arguments);
    return process;
}

bool TstCanvasProgram::waitForStartReply(const QString& reply)
{
    if (!QTest::qWaitFor([this] { return !m_received.isEmpty(); }, StartTimeoutMs))
        qWarning() << "no start reply";
    // The whole list is compared, so a second reply fails just as a wrong one does. An empty
    // expected reply still demands that one text arrives, and that it is empty: no text at all is
    // a failure.
    const QStringList received = m_received;
    m_received.clear();
    if (received != QStringList{reply})
        qWarning() << "start replies:" << received;
    return received == QStringList{reply};
}

bool TstCanvasProgram::endedWithZero(QProcess& process)
{
    // The state is looked at first because waitForFinished() returns false for a process that has
    // already ended.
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
    // A request id the program does not know still gets an answer, an empty text, and "abc" is
    // read as uid 0. The program keeps running in this case and in the next one.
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
    // An empty request id stands for a start without any arguments, not for one with two empty
    // arguments.
    if (!requestId.isEmpty())
        arguments << requestId << uid;
    std::shared_ptr<QProcess> canvas = startCanvas(arguments);
    m_canvases.append(canvas);
    QVERIFY(waitForStartReply(reply));
    QCOMPARE(canvas->state(), QProcess::Running);

    // The probe's view of the uid shows that the command-line text "200101" has become the number
    // 200101 inside the program.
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

    // Another request id and uid give this start a reply that could be told apart. Had it sent
    // one, that text would stand before the three expected below and the comparison would fail.
    std::shared_ptr<QProcess> second = startCanvas({SpeakerOpenVisualizerCanvas, "8"});
    m_canvases.append(second);
    QVERIFY(endedWithZero(*second));

    // The first one still answers, and the second never did.
    m_classroom->sentInfo(openTeacher());
    QVERIFY(receivedAre({SizeReport, json(StartListenerWhiteboard, {{"initOpen", true}, {"proportion", "16:9"}}),
                         OpenNetCanvasByTeacherSuccess},
                        16.0 / 9));
    QCOMPARE(first->state(), QProcess::Running);
}

void TstCanvasProgram::startAfterKilledInstance()
{
    // SIGKILL gives the program no chance to tidy up, so whatever marks it as the running instance
    // stays behind. The next start has to get past that and still answer, instead of leaving
    // silently as a second start does.
    std::shared_ptr<QProcess> first = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(first);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));
    ::kill(pid_t(first->processId()), SIGKILL);
    // Waiting also reaps the child, so the next start does not meet a zombie with the old process
    // id.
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

bool TstCanvasProgram::receivedAre(const QStringList& expected, double ratio)
{
    // This waits for the number of texts only. Once enough have come the list is judged as it
    // stands, so a surplus text fails the check if it has arrived by then.
    if (!QTest::qWaitFor([&] { return m_received.size() >= expected.size(); }, StartTimeoutMs))
        qWarning() << "too few texts";
    bool same = m_received.size() == expected.size();
    // The loop stops at the first text that differs; both lists are then logged in full.
    for (int i = 0; same && i < expected.size(); ++i) {
        // The oid cannot be known beforehand, so this batch is checked member by member: two
        // members in all, one "D" command, uid 7, x and y 50. Writing the parsed object out again
        // and comparing proves that the text was sent in compact form.
        if (expected.at(i) == PressBatch) {
            const QJsonObject batch = QJsonDocument::fromJson(m_received.at(i).toUtf8()).object();
            const QJsonArray commands = batch.value(CmdArrKey).toArray();
            const QJsonObject down = commands.first().toObject();
            same = batch.value(EventIdKey).toString() == StrokeBatch && batch.size() == 2 && commands.size() == 1
                   && down.value("m_type") == QJsonValue("D") && down.value("uid") == QJsonValue(7)
                   && down.value("x") == QJsonValue(50) && down.value("y") == QJsonValue(50)
                   && m_received.at(i) == QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact));
            continue;
        }
        if (expected.at(i) != SizeReport) {
            same = m_received.at(i) == expected.at(i);
            continue;
        }
        // The report holds exactly the eventid, the width and the height. Whole pixels cannot hit
        // the ratio exactly: 1000 by 563 gives 1.7762 against 1.7778 for 16:9, which is within
        // 0.01. The height is tested for being positive before it divides.
        const QJsonObject size = QJsonDocument::fromJson(m_received.at(i).toUtf8()).object();
        const int width = size.value(CanvasWidthKey).toInt();
        const int height = size.value(CanvasHeightKey).toInt();
        same = size.value(EventIdKey).toString() == CanvasWidthAndHeight && size.size() == 3 && width > 0
               && height > 0 && qAbs(double(width) / height - ratio) < 0.01;
    }
    if (!same)
        qWarning() << "received:" << m_received << "expected:" << expected;
    m_received.clear();
    return same;
}

QStringList TstCanvasProgram::visibleWindows()
{
    QStringList classes;
    const QJsonArray windows = askProbe(probeSocket(), R"({"cmd":"windows"})").value("windows").toArray();
    // Only the canvas windows: the net canvas's bars are windows of their own.
    for (const QJsonValue& window : windows) {
        const QString name = window.toObject().value("class").toString();
        if (name == NetWindow || name == BoothWindow)
            classes << name;
    }
    // The probe's order of windows does not matter, so the names are sorted before they are
    // compared.
    classes.sort();
    return classes;
}

QStringList TstCanvasProgram::strokes()
{
    // Only the end of an item's ID is used: one that ends in ":9,1" gives "9,1" for uid 9 and oid
    // 1. Items not flagged as strokes are left out even if their ID matches.
    static const QRegularExpression strokeId(QStringLiteral(":(\\d+),(\\d+)$"));
    const QByteArray request = QByteArray(R"({"cmd":"items","view":")") + CanvasView + R"("})";
    QStringList out;
    for (const QJsonValue& value : askProbe(probeSocket(), request).value("items").toArray()) {
        const QJsonObject item = value.toObject();
        const QRegularExpressionMatch match = strokeId.match(item.value("ID").toString());
        if (item.value("isStroke").toBool() && match.hasMatch())
            out << match.captured(1) + ',' + match.captured(2);
    }
    return out;
}

bool TstCanvasProgram::probeOk(const QByteArray& request)
{
    const QJsonObject answer = askProbe(probeSocket(), request);
    if (answer.value("ok") != QJsonValue(true))
        qWarning() << request << answer;
    return answer.value("ok") == QJsonValue(true);
}

std::shared_ptr<QProcess> TstCanvasProgram::startAnswered(const QString& requestId, const QString& reply)
{
    // The uid is fixed at 7, and the expected press batch, the clear commands and the rows that
    // say "own" strokes all count on it.
    std::shared_ptr<QProcess> canvas = startCanvas({requestId, "7"});
    m_canvases.append(canvas);
    if (!waitForStartReply(reply))
        return {};
    return canvas;
}

void TstCanvasProgram::openClose_data()
{
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<double>("ratio"); // of the size report
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QStringList>("shown"); // the visible windows at the end, when it runs on

    const QString start = json(StartListenerWhiteboard, {{"initOpen", true}, {"proportion", "16:9"}});
    const QString stop = json(StopListenerWhiteboard);
    // The order matters: the size report comes first, and the success text last, after the text
    // that starts the listeners' whiteboard. A listener's open sends no start text, so it gives
    // two replies and not three.
    const QStringList teacherOpened{SizeReport, start, OpenNetCanvasByTeacherSuccess};
    const QStringList listenerOpened{SizeReport, OpenNetCanvasByListenerSuccess};
    const QString showExit = json(NetworkChangedShowExit, {{IsShowKey, true}});
    const QString closeListener = CloseNetCanvasByListener;
    const double wide = 16.0 / 9;
    const double narrow = 4.0 / 3;

    QTest::newRow("teacher open") << SpeakerOpenNetCanvas << QStringList{openTeacher()} << teacherOpened << wide << false
                                  << QStringList{NetWindow};
    QTest::newRow("listener open at 4:3") << ListenerOpenNetCanvas << QStringList{openListener("4:3")} << listenerOpened
                                          << narrow << false << QStringList{NetWindow};
    // With the booth canvas open, the teacher close is answered but neither hides the window nor
    // ends the program. No size report is expected, so the ratio of 0.0 goes unused, as in the
    // other booth-only rows.
    QTest::newRow("teacher close while the booth canvas is open: its reply, no hide")
        << SpeakerOpenVisualizerCanvas << QStringList{openBooth(), CloseNetCanvasTeacher}
        << QStringList{CloseVisualizerCanvasFromExe} << 0.0 << false << QStringList{BoothWindow};
    // A kick-off sends two more texts before the program ends, while the plain teacher close in
    // the next row ends it without any.
    QTest::newRow("kick-off") << SpeakerOpenNetCanvas << QStringList{openTeacher(), CloseNetCanvasTeacherKickOff}
                              << teacherOpened + QStringList{CloseNetCanvasFromExe, stop} << wide << true << QStringList{};
    QTest::newRow("teacher close") << SpeakerOpenNetCanvas << QStringList{openTeacher(), CloseNetCanvasTeacher}
                                   << teacherOpened << wide << true << QStringList{};
    QTest::newRow("listener close") << ListenerOpenNetCanvas << QStringList{openListener("4:3"), closeListener}
                                    << listenerOpened << narrow << true << QStringList{};
    // The last message comes while the window is still sliding out. The window goes away all the
    // same, but the program no longer ends with it. The next row gets the same result from a
    // network notice.
    QTest::newRow("NO_END_EXE before the hide ends")
        << ListenerOpenNetCanvas << QStringList{openListener("4:3"), closeListener, CloseNetCanvasByListenerNoEnd}
        << listenerOpened << narrow << false << QStringList{};
    QTest::newRow("network notice before the hide ends")
        << ListenerOpenNetCanvas << QStringList{openListener("4:3"), closeListener, showExit} << listenerOpened << narrow
        << false << QStringList{};
    // The teacher close sent first is what makes the later booth close end the program. Without
    // it, as in the next row, the booth close only hides the window, and the program lives on to
    // open the booth again.
    QTest::newRow("booth close with the end flag")
        << SpeakerOpenVisualizerCanvas << QStringList{openBooth(), CloseNetCanvasTeacher, CloseVisualizerWidget}
        << QStringList{CloseVisualizerCanvasFromExe} << 0.0 << true << QStringList{};
    QTest::newRow("booth close without the end flag")
        << SpeakerOpenVisualizerCanvas << QStringList{openBooth(), CloseVisualizerWidget, openBooth()} << QStringList{}
        << 0.0 << false << QStringList{BoothWindow};
    // All three variants of the close have to be ignored, so the window is still there at the end
    // and no text beyond the two open replies has come.
    QTest::newRow("bare-only id as JSON, bare id with a blank, other case")
        << ListenerOpenNetCanvas
        << QStringList{openListener("4:3"), json(CloseNetCanvasByListener), closeListener + ' ', closeListener.toLower()}
        << listenerOpened << narrow << false << QStringList{NetWindow};
    // The booth's open counts only as JSON. The teacher's open behind it is answered as usual, and
    // only the net canvas is visible, so the bare id had no effect.
    QTest::newRow("booth open as a bare id") << SpeakerOpenVisualizerCanvas
                                             << QStringList{OpenVisualizerCanvas, openTeacher()} << teacherOpened << wide
                                             << false << QStringList{NetWindow};
}

void TstCanvasProgram::openClose()
{
    QFETCH(QString, requestId);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, replies);
    QFETCH(double, ratio);
    QFETCH(bool, ends);
    QFETCH(QStringList, shown);

    // Any request id other than the two net canvas ones is taken for the booth's.
    const QString startReply = requestId == SpeakerOpenNetCanvas ? SpeakerOpenNetCanvasSuccess
                               : requestId == ListenerOpenNetCanvas ? ListenerOpenNetCanvasSuccess
                                                                    : SpeakerOpenVisualizerCanvasSuccess;
    std::shared_ptr<QProcess> canvas = startAnswered(requestId, startReply);
    QVERIFY(canvas);
    // The messages go out without a pause. The rows that act before the hide ends need this, since
    // waiting for each effect would let the slide-out finish and the program end.
    for (const QString& message : qAsConst(messages))
        m_classroom->sentInfo(message);

    // The exit is awaited before the texts are compared, so those sent while closing are counted
    // as well.
    if (ends) {
        QVERIFY(endedWithZero(*canvas));
        QVERIFY(receivedAre(replies, ratio));
        return;
    }
    QVERIFY(receivedAre(replies, ratio));
    // Asked again until it fits, because a window may still be opening or sliding out when the
    // replies are in.
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(), shown, StartTimeoutMs);
    QVERIFY(!canvas->waitForFinished(SettleMs));
}

void TstCanvasProgram::windowButtons_data()
{
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("action"); // a probe request
    QTest::addColumn<QStringList>("replies"); // after the open's replies

    const QString stop = json(StopListenerWhiteboard);
    const QString showExit = json(NetworkChangedShowExit, {{IsShowKey, true}});
    // The tool bars' pen, save and exit buttons share one object name.
    QTest::newRow("teacher's exit") << SpeakerOpenNetCanvas << QStringList{openTeacher()}
                                    << QByteArray(R"({"cmd":"click","button":"userExitBtn","index":2})")
                                    << QStringList{CloseNetCanvasFromExe, stop};
    // The exit is clicked after a network notice with isShow true. Unlike the teacher's exit it
    // sends no text that stops the listeners' whiteboard.
    QTest::newRow("listener's exit") << ListenerOpenNetCanvas << QStringList{openListener("4:3"), showExit}
                                     << QByteArray(R"({"cmd":"click","button":"userExitBtn","index":2})")
                                     << QStringList{CloseNetCanvasFromExe};
    // One press gives two texts in this order: the notice of the press, then the batch that begins
    // the stroke at (50, 50).
    QTest::newRow("press on the net canvas") << SpeakerOpenNetCanvas << QStringList{openTeacher()}
                                             << QByteArray(R"({"cmd":"press","view":"KcCanvasView","x":50,"y":50})")
                                             << QStringList{MousePressedCanvas, PressBatch};
    QTest::newRow("booth canvas's exit") << SpeakerOpenVisualizerCanvas << QStringList{openBooth()}
                                         << QByteArray(R"({"cmd":"click","button":"userExitBtn","index":1})")
                                         << QStringList{CloseVisualizerCanvasFromExe};
    // The probe finds a button by its object name, so the spelling here has to match the
    // program's.
    QTest::newRow("booth canvas's rotate") << SpeakerOpenVisualizerCanvas << QStringList{openBooth()}
                                           << QByteArray(R"({"cmd":"click","button":"roatetBtn"})")
                                           << QStringList{RotateVisualizerCanvasFromExe};
}

void TstCanvasProgram::windowButtons()
{
    QFETCH(QString, requestId);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, action);
    QFETCH(QStringList, replies);

    const bool booth = requestId == SpeakerOpenVisualizerCanvas;
    std::shared_ptr<QProcess> canvas = startAnswered(
        requestId, booth ? SpeakerOpenVisualizerCanvasSuccess
                   : requestId == SpeakerOpenNetCanvas ? SpeakerOpenNetCanvasSuccess : ListenerOpenNetCanvasSuccess);
    QVERIFY(canvas);
    for (const QString& message : qAsConst(messages))
        m_classroom->sentInfo(message);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(), QStringList{booth ? BoothWindow : NetWindow}, StartTimeoutMs);
    // All replies to the open must be in before the list is emptied, or a late one would be taken
    // for a reply to the action. The teacher's open gives three texts, the listener's two and the
    // booth's none.
    QTRY_VERIFY_WITH_TIMEOUT(m_received.size() >= (booth ? 0 : requestId == SpeakerOpenNetCanvas ? 3 : 2), StartTimeoutMs);
    m_received.clear();

    QVERIFY(probeOk(action));
    // None of the expected texts is a size report, so the ratio of 0 is not looked at.
    QVERIFY(receivedAre(replies, 0));
    // An exit button leaves the program running.
    QVERIFY(!canvas->waitForFinished(SettleMs));
}

void TstCanvasProgram::segmentReplay_data()
{
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("page");

    const QByteArray strokeA = strokeRecord({"D 9 1 10 10 ff0000", "U 9 1 20 20"});
    // Stroke 9,2 is spread over two records, begun and moved in the second and ended in the third.
    // It must still come out as one item on the page.
    QTest::newRow("three records in order")
        << QList<QByteArray>{strokeA, strokeRecord({"D 9 2 100 100 00ff00", "M 9 2 110 110"}),
                             strokeRecord({"U 9 2 120 120"})}
        << QStringList{"9,1", "9,2"};
    QTest::newRow("empty segment") << QList<QByteArray>{} << QStringList{};
    // The unreadable record is passed over and does not hold back the good one behind it.
    QTest::newRow("a record that is no JSON replays nothing")
        << QList<QByteArray>{QByteArray("no json"), strokeA} << QStringList{"9,1"};
}

void TstCanvasProgram::segmentReplay()
{
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, page);

    // The test takes the classroom's part as writer and opens the segment in the case's runtime
    // folder before the canvas is started.
    KcStrokeSegment writer(m_roots->runtimeDir());
    QVERIFY(writer.open());
    std::shared_ptr<QProcess> canvas = startAnswered(SpeakerOpenNetCanvas, SpeakerOpenNetCanvasSuccess);
    QVERIFY(canvas);
    m_classroom->sentInfo(openTeacher());
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(), QStringList{NetWindow}, StartTimeoutMs);

    for (const QByteArray& record : qAsConst(records))
        QCOMPARE(writer.append(record), KcStrokeSegment::AppendResult::Appended);
    // The notice carries no strokes itself; it tells the program to read the segment. One notice
    // covers all the records appended before it.
    m_classroom->sentInfo(StrokeDataNotice);
    QTRY_COMPARE_WITH_TIMEOUT(strokes(), page, StartTimeoutMs);

    // The read left the segment empty: a later notice replays only what came after it.
    QCOMPARE(writer.append(strokeRecord({"D 9 3 50 50 0000ff", "U 9 3 60 60"})), KcStrokeSegment::AppendResult::Appended);
    m_classroom->sentInfo(StrokeDataNotice);
    // The strokes replayed earlier stay on the page, and the new one is added behind them.
    QTRY_COMPARE_WITH_TIMEOUT(strokes(), page + QStringList{"9,3"}, StartTimeoutMs);
}

void TstCanvasProgram::clearButtons_data()
{
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("left");

    // This text is expected in indented form while the other clear texts are compact. Texts are
    // compared character by character, so the layout has to be right too.
    const QByteArray clearOther = QJsonDocument(QJsonObject{{CmdArrKey, QJsonArray{QJsonObject{{"m_type", "del_os"}, {"uid", 7}}}},
                                                            {EventIdKey, ClearOtherClicked}})
                                      .toJson(QJsonDocument::Indented);
    QTest::newRow("teacher: clear all") << SpeakerOpenNetCanvas << QStringList{"clearBtn", "ClearAllBtn"}
                                        << R"({"cmdarr":[{"m_type":"del_as"}],"eventid":"ID_CLEAR_ALL_BUTTON_CLICKED"})"
                                        << QStringList{};
    // Own strokes are those with the canvas's uid: "del_ss" with uid 7 removes 7,1 and leaves 9,1.
    // In the next row "del_os" names the uid whose strokes are kept, so 7,1 is what remains.
    QTest::newRow("teacher: clear own") << SpeakerOpenNetCanvas << QStringList{"clearBtn", "ClearOwnBtn"}
                                        << R"({"cmdarr":[{"m_type":"del_ss","uid":7}],"eventid":"ID_CLEAR_OWN_BUTTON_CLICKED"})"
                                        << QStringList{"9,1"};
    QTest::newRow("teacher: clear the others', indented") << SpeakerOpenNetCanvas << QStringList{"clearBtn", "ClearOtherBtn"}
                                                          << QString::fromUtf8(clearOther) << QStringList{"7,1"};
    // The listener clears with a single click on clearBtn. For the teacher that click only leads
    // to the choice, and a second button picks what to clear.
    QTest::newRow("listener: clear own at once") << ListenerOpenNetCanvas << QStringList{"clearBtn"}
                                                 << R"({"cmdarr":[{"m_type":"del_ss","uid":7}],"eventid":"ID_CLEAR_OWN_BUTTON_CLICKED"})"
                                                 << QStringList{"9,1"};
}

void TstCanvasProgram::clearButtons()
{
    QFETCH(QString, requestId);
    QFETCH(QStringList, buttons);
    QFETCH(QString, message);
    QFETCH(QStringList, left);

    const bool teacher = requestId == SpeakerOpenNetCanvas;
    KcStrokeSegment writer(m_roots->runtimeDir());
    QVERIFY(writer.open());
    std::shared_ptr<QProcess> canvas =
        startAnswered(requestId, teacher ? SpeakerOpenNetCanvasSuccess : ListenerOpenNetCanvasSuccess);
    QVERIFY(canvas);
    m_classroom->sentInfo(teacher ? openTeacher() : openListener("4:3"));
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(), QStringList{NetWindow}, StartTimeoutMs);
    // A stroke of this classroom (uid 7) and one of another.
    QCOMPARE(writer.append(strokeRecord({"D 7 1 10 10 ff0000", "U 7 1 20 20", "D 9 1 30 30 00ff00", "U 9 1 40 40"})),
             KcStrokeSegment::AppendResult::Appended);
    m_classroom->sentInfo(StrokeDataNotice);
    // Both strokes must be on the page before a button is clicked; otherwise a stroke replayed
    // late could appear after the clearing.
    QTRY_COMPARE_WITH_TIMEOUT(strokes(), (QStringList{"7,1", "9,1"}), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_received.size() >= (teacher ? 3 : 2), StartTimeoutMs);
    m_received.clear();

    for (const QString& button : qAsConst(buttons))
        QVERIFY(probeOk(QStringLiteral(R"({"cmd":"click","button":"%1"})").arg(button).toUtf8()));
    // Exactly one text is expected for all the clicks, so the teacher's first click on clearBtn
    // must not send any.
    QVERIFY(receivedAre({message}, 0));
    // Read once without a retry: the strokes have to be gone from the page by the time the clear
    // text has been received.
    QCOMPARE(strokes(), left);
}

void TstCanvasProgram::probeAnswers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error"); // a part of the error text

    // An empty expected error is contained in any text, so this row checks only that the request
    // is refused.
    QTest::newRow("no JSON") << QByteArray("press here") << false << "";
    QTest::newRow("JSON array") << QByteArray("[]") << false << "not a JSON object";
    QTest::newRow("unknown command") << QByteArray(R"({"cmd":"explode"})") << false << "unknown command";
    // This case sends no open message, so no canvas window is on screen when the press and the
    // click in the next row are asked for. Both have to be refused with an error, not left
    // unanswered.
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
    // Removed before the start, because the child takes its environment over at that moment.
    // init() sets the variable again for a following case.
    qunsetenv("KC_TEST_PROBE");
    std::shared_ptr<QProcess> canvas = startCanvas({SpeakerOpenNetCanvas, "7"});
    m_canvases.append(canvas);
    QVERIFY(waitForStartReply(SpeakerOpenNetCanvasSuccess));
    QVERIFY(!QFileInfo::exists(probeSocket()));
    // askProbe() retries a missing socket until its deadline, so this line takes the full
    // StartTimeoutMs, 30 s in a plain build. It also shows that the socket does not turn up late,
    // after the check above.
    QCOMPARE(askProbe(probeSocket(), R"({"cmd":"windows"})"), QJsonObject());
}

QTEST_MAIN(TstCanvasProgram)
#include "tst_canvasprogram.moc"
