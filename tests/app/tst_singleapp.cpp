/*
 * Runs a helper program as separate processes and checks from outside how a later start finds the
 * first instance and hands it a text. Most tests bring up a first Instance with startFirst, then
 * either run a second start through runSecondStart or write raw bytes to the first one's local
 * socket. What arrived is compared by size and hash through messageLine; what went wrong is read
 * from the helper's stderr or from its file log. Because the processes run on their own clocks,
 * results are polled for instead of read once.
 */
#include "kcratelimitedlog.h"
#include "kctestroots.h"
#include "qtlocalpeer.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path comes from a macro that has to be a string literal when this is compiled.
const char kHelper[] = KC_SINGLEAPP_HELPER;

// One helper process and everything it has printed so far.
class Instance
{
public:
    // start() returns before the process runs, so callers have to wait for a line or for the end.
    // A helper that couldn't be started shows only as output that never comes.
    explicit Instance(const QStringList& arguments)
    {
        m_process.setProgram(QString::fromLocal8Bit(kHelper));
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            // Closing stdin is the request to end, with 5 s to follow it. After a kill the second
            // wait collects the process, so that QProcess isn't destroyed while it still runs.
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    QString output()
    {
        // Reading drains QProcess's buffer. The text is therefore kept and returned whole, or a
        // line seen by one check would be gone for the next.
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_out;
    }
    QString errors()
    {
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err;
    }
    // Compares whole lines: "ready" isn't found in a longer line that merely contains it.
    bool printed(const QString& line) { return output().split('\n').contains(line); }
    QStringList messages()
    {
        // The list holds one line per entry, so ^ means the start of a line.
        return output().split('\n').filter(QRegularExpression("^message "));
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_out;
    QString m_err;
};

QString messageLine(const QByteArray& utf8)
{
    // Size and SHA-1 keep a text of megabytes or with line breaks on one printed line. The size
    // counts UTF-8 bytes, not characters: "课程|语文" gives 13, four characters of 3 bytes each and
    // the bar.
    return QStringLiteral("message %1 %2")
        .arg(utf8.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex()));
}

// Runs a later start that hands the text over; returns its "sent=..." line.
QString runSecondStart(const QString& id, const QString& text, const QStringList& extra = {})
{
    // Failures come back as text that doesn't begin with "sent=", so the callers' startsWith
    // checks fail on them and QVERIFY2 can show the reason.
    Instance second(QStringList{id, "--send", text} + extra);
    if (!second.process().waitForFinished(30000))
        return QStringLiteral("did not finish");
    // The exit code means something only after a normal exit, so the status is asked first.
    if (second.process().exitStatus() != QProcess::NormalExit || second.process().exitCode() != 0)
        return QStringLiteral("failed");
    const QStringList lines = second.output().split('\n');
    // A helper that became the first instance itself had nobody to hand the text to, so its
    // "sent=" line would prove nothing.
    if (!lines.contains("running=1"))
        return QStringLiteral("was not second");
    const QStringList sent = lines.filter(QRegularExpression("^sent="));
    return sent.isEmpty() ? QString() : sent.first();
}

int sentMs(const QString& sentLine)
{
    // Takes what follows the first "ms=": a line ending in "ms=12" gives 12. Without "ms=", or
    // with more than a number behind it, toInt gives 0.
    return sentLine.section("ms=", 1).toInt();
}

// A program folder whose version.ini sends the file log to <folder>/log; returns the folder.
QString makeLoggingAppFolder(const QString& folder)
{
    // mkpath also succeeds when the folder exists already. An empty result means failure, which
    // the callers check before they start a helper.
    if (!QDir().mkpath(folder))
        return QString();
    QFile ini(folder + "/version.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return QString();
    // The path is written in the encoding of file names. The file is closed when ini goes out of
    // scope, so it is complete before a helper can read it.
    ini.write("[Log]\nNeedLog=1\nLevel=Debug\nPath=" + QFile::encodeName(folder) + "/log\n");
    return folder;
}

// Every line of the file log below folder (a new file begins each minute).
QStringList logLines(const QString& folder)
{
    QStringList lines;
    // The iterator gives the files in no set order, so lines are in order only within one file;
    // callers should count or search them. A log folder that doesn't exist yet gives an empty
    // list, which lets callers poll from the start.
    QDirIterator files(folder + "/log", {"log_*.txt"}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
    return lines;
}

// Reception failures the log accounts for: the lines written plus the counts of those suppressed.
int accountedFailures(const QStringList& lines)
{
    // Three written failures and one line with "7 more suppressed" give 10. The count pattern is
    // tried first, since a count line with the QtLocalPeer prefix would also pass the plain check
    // below and count as 1.
    static const QRegularExpression count("Message reception failed: (\\d+) more suppressed");
    int accounted = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = count.match(line);
        if (match.hasMatch())
            accounted += match.captured(1).toInt();
        else if (line.contains("QtLocalPeer: Message reception failed"))
            ++accounted;
    }
    return accounted;
}

// Builds a message as it goes over the socket: writeBytes puts a 4-byte big-endian length before
// the bytes, so "ab" becomes 00 00 00 02 61 62.
QByteArray frame(const QByteArray& bytes)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.writeBytes(bytes.constData(), uint(bytes.size()));
    return data;
}

} // namespace

// QtTest runs the private slots in the order of their declaration. Each test, and each row of
// handOver, has an id of its own and with it its own socket, so that one test's leftovers don't
// reach the next.
class TstSingleApp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void socketName();
    void handOver_data();
    void handOver();
    void notReadyAnswersFalseAtOnce();
    void startsAtTheSameMoment();
    void killedInstanceDoesNotLockOut();
    void anotherUserCannotHoldTheStart();
    void leftoverSocketFileDoesNotLockOut();
    void missingAckFailsTheHandOver();
    void stalledSenderDoesNotBlockOthers();
    void oversizedMessageIsRefused();
    void largestMessageArrives();
    void junkConnectionFloodKeepsTheLogSmall();
    void receptionFailureIsLoggedAsUtf8();

private:
    std::unique_ptr<Instance> startFirst(const QString& id, const QStringList& extra = {});

    // The temporary folders of this run; socketName checks that socket names lie in its
    // runtimeDir().
    KcTestRoots m_roots;
};

void TstSingleApp::initTestCase()
{
    // When initTestCase fails, QtTest runs none of the tests, so no helper starts without these
    // folders.
    QVERIFY(m_roots.isValid());
    // The helpers are QApplications; without a display they run offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

std::unique_ptr<Instance> TstSingleApp::startFirst(const QString& id, const QStringList& extra)
{
    auto first = std::make_unique<Instance>(QStringList{id} + extra);
    // With --ready-after the "ready" line is held back, so the wait is for "running=0" instead. It
    // lasts at most 300 rounds of 100 ms, about 30 s, and ends soon if the helper has died, as
    // waitForReadyRead then returns at once. The instance is returned even when the line never
    // came, so callers have to check printed() themselves.
    const bool delayed = extra.contains("--ready-after");
    const QString awaited = delayed ? QStringLiteral("running=0") : QStringLiteral("ready");
    for (int i = 0; i < 300 && !first->printed(awaited); ++i)
        first->process().waitForReadyRead(100);
    return first;
}

void TstSingleApp::socketName()
{
    // VaronClass is cut to VaronC, and a1-b2 below loses its digits and dash. The CRC-16 behind it
    // is taken over the whole id, which tells apart ids whose shortened parts are equal.
    const QString name = QtLocalPeer::socketNameFor("VaronClass");
    const QByteArray id("VaronClass");
    QCOMPARE(name, QDir(m_roots.runtimeDir()).absolutePath() + "/qtsingleapp-VaronC-"
                       + QString::number(qChecksum(id.constData(), uint(id.size())), 16));
    QVERIFY(QtLocalPeer::socketNameFor("a1-b2").endsWith("/qtsingleapp-ab-"
                                                         + QString::number(qChecksum("a1-b2", 5), 16)));
}

void TstSingleApp::handOver_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("pairs") << "a|1&b|2";
    QTest::newRow("utf-8") << QString::fromUtf8("课程|语文");
    // An empty text still has to arrive as a message of 0 bytes, since handOver waits for one
    // message line in each row.
    QTest::newRow("empty") << QString();
}

void TstSingleApp::handOver()
{
    QFETCH(QString, text);
    const QString id = "handover-" + QString::fromLatin1(QTest::currentDataTag());
    auto first = startFirst(id);
    QVERIFY2(first->printed("ready"), qPrintable(first->output() + first->errors()));

    QVERIFY(runSecondStart(id, text).startsWith("sent=1"));
    // The second start can end before the first one's line has reached this process, so the list
    // is polled. Comparing all of it also catches a message delivered twice.
    QTRY_COMPARE(first->messages(), QStringList{messageLine(text.toUtf8())});
}

void TstSingleApp::notReadyAnswersFalseAtOnce()
{
    const QString id = "not-ready";
    // 600000 ms is ten minutes, far longer than the test, so this instance stays unready
    // throughout.
    auto first = startFirst(id, {"--ready-after", "600000"});
    QVERIFY(first->printed("running=0"));

    // A connection attempt would wait half the hand-over timeout for the answer: a long timeout
    // tells "refused at once" from "tried and waited" on however loaded a machine.
    const QString sent = runSecondStart(id, "a|1", {"--timeout", "120000"});
    QVERIFY2(sent.startsWith("sent=0"), qPrintable(sent));
    // Half of 120000 ms is 60 s. A start that really waited would outlast the 30 s runSecondStart
    // allows and already fail the check above as "did not finish".
    QVERIFY2(sentMs(sent) < 30000, qPrintable(sent));
    // That nothing arrives can't be polled for, so a late message gets a moment to show up.
    QTest::qWait(200);
    QVERIFY(first->messages().isEmpty());
}

void TstSingleApp::startsAtTheSameMoment()
{
    const QString id = "same-moment";
    std::vector<std::unique_ptr<Instance>> starts;
    // All four are started before any is waited for, so that they compete. The vector keeps them
    // until the test ends: a winner that left early could let another start come out as first.
    for (int i = 0; i < 4; ++i)
        starts.push_back(std::make_unique<Instance>(QStringList{id}));
    int first = 0;
    int later = 0;
    for (auto& start : starts) {
        for (int i = 0; i < 300 && !start->printed("running=0") && !start->printed("running=1"); ++i)
            start->process().waitForReadyRead(100);
        // A start that printed neither line counts in neither sum, so a hanging helper fails the
        // comparisons too.
        first += start->printed("running=0") ? 1 : 0;
        later += start->printed("running=1") ? 1 : 0;
    }
    QCOMPARE(first, 1);
    QCOMPARE(later, 3);
}

void TstSingleApp::killedInstanceDoesNotLockOut()
{
    const QString id = "killed";
    {
        auto first = startFirst(id);
        QVERIFY(first->printed("ready"));
        first->process().kill(); // SIGKILL: segment and socket file stay behind
        QVERIFY(first->process().waitForFinished(5000));
    }
    // Without these leftovers the next start would be an ordinary one and the test would prove
    // nothing.
    QVERIFY(QFile::exists(QtLocalPeer::socketNameFor(id)));
    QVERIFY(QFile::exists(QtLocalPeer::socketNameFor(id) + "-state"));

    auto next = startFirst(id);
    QVERIFY2(next->printed("ready"), qPrintable(next->output() + next->errors()));
    QVERIFY(next->printed("running=0"));
    // "running=0" alone would also fit a start that found nothing; this message shows that the
    // leftovers were noticed.
    QVERIFY(next->errors().contains("taking over from an ended instance"));
    QVERIFY(runSecondStart(id, "x|1").startsWith("sent=1"));
    QTRY_COMPARE(next->messages(), QStringList{messageLine("x|1")});
}

// Another local user can create System V semaphores of any key in the shared temporary folder,
// and one at 0 blocks whoever waits on it. The lock lies in the private runtime folder instead.
// The other user's semaphores and the start share a System V namespace of their own, so that no
// semaphore this machine's earlier runs left can stand in the way of the other user's.
void TstSingleApp::anotherUserCannotHoldTheStart()
{
    if (::geteuid() != 0)
        QSKIP("playing another user needs root (setpriv, unshare)");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (setpriv.isEmpty() || unshare.isEmpty())
        QSKIP("setpriv and unshare (util-linux) are not installed");
    // A temporary folder every user may write to, as /tmp is, for both of us (the test's own
    // temporary root is private).
    QTemporaryDir shared(QStringLiteral("/tmp/kc-shared-tmp-XXXXXX"));
    QVERIFY(shared.isValid());
    // QTemporaryDir gives access to its owner only. 01777 opens the folder to all users, and the
    // sticky bit keeps them from removing each other's files.
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);

    // The names a start once waited on: the socket name, and with "-lock".
    const QString id = "other-user";
    // In the script $1 is the helper, $2 setpriv, $3 and $4 the two semaphore names, $5 the shared
    // folder and $6 the id. For n = 1 the eval sets key to $3, for n = 2 to $4. Each background
    // helper runs as user 65534, and its held-n file tells that it has its semaphore. The loop
    // waits for both files, 600 times 0.05 s or about 30 s, before exec turns the shell into the
    // start under test.
    const QString script = QStringLiteral(
            "for n in 1 2; do eval key=\\$$((n + 2)); \"$2\" --reuid=65534 --regid=65534 --clear-groups \"$1\" "
            "--hold-semaphore \"$key\" \"$5/held-$n\" & done; "
            "i=0; while [ ! -e \"$5/held-1\" ] || [ ! -e \"$5/held-2\" ]; do i=$((i + 1)); "
            "if [ $i -gt 600 ]; then echo 'the other user holds nothing' >&2; exit 7; fi; sleep 0.05; done; "
            "exec \"$1\" \"$6\"");
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QDir::tempPath() follows TMPDIR, so both users' helpers meet in the shared folder while the
    // rest of the environment is unchanged.
    environment.insert("TMPDIR", shared.path());
    start.setProcessEnvironment(environment);
    // --ipc makes the new System V namespace. --kill-child ends the forked child along with
    // unshare, so the kill() below leaves no shell or helper behind.
    start.start(unshare, {"--ipc", "--fork", "--kill-child", "sh", "-c", script, "sh", QString::fromLocal8Bit(kHelper),
                          setpriv, QtLocalPeer::socketNameFor(id), QtLocalPeer::socketNameFor(id) + "-lock",
                          shared.path(), id});
    QVERIFY(start.waitForStarted(5000));
    QByteArray said;
    // Also stops when the process ends, so the script's exit 7 doesn't cost the full 30 s.
    for (int i = 0; i < 300 && !said.contains("ready") && start.state() == QProcess::Running; ++i) {
        start.waitForReadyRead(100);
        said += start.readAllStandardOutput();
    }
    const QByteArray errors = start.readAllStandardError();
    start.closeWriteChannel();
    if (!start.waitForFinished(5000)) {
        start.kill();
        start.waitForFinished(5000);
    }
    // Checked first: if the other user held nothing, a successful start would say nothing about
    // being blocked.
    QVERIFY2(QFile::exists(shared.path() + "/held-1") && QFile::exists(shared.path() + "/held-2"), errors.constData());
    QVERIFY2(said.contains("running=0") && said.contains("ready"), (said + errors).constData());
}

void TstSingleApp::leftoverSocketFileDoesNotLockOut()
{
    const QString id = "leftover-socket";
    {
        // An empty plain file takes the socket's path. A local socket can't be bound to a path
        // that exists, so the start has to clear it first.
        QFile leftover(QtLocalPeer::socketNameFor(id));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    auto first = startFirst(id);
    QVERIFY2(first->printed("ready"), qPrintable(first->output() + first->errors()));
    QVERIFY(runSecondStart(id, "y|2").startsWith("sent=1"));
    QTRY_COMPARE(first->messages(), QStringList{messageLine("y|2")});
}

void TstSingleApp::missingAckFailsTheHandOver()
{
    const QString id = "no-ack";
    auto first = startFirst(id, {"--no-ack"});
    QVERIFY(first->printed("ready"));
    // The connection works and only the answer is missing; the sender must not report that as a
    // success.
    const QString sent = runSecondStart(id, "z|3");
    QVERIFY2(sent.startsWith("sent=0"), qPrintable(sent));
}

void TstSingleApp::stalledSenderDoesNotBlockOthers()
{
    const QString id = "stalled";
    auto first = startFirst(id);
    QVERIFY(first->printed("ready"));

    QLocalSocket stalled;
    stalled.connectToServer(QtLocalPeer::socketNameFor(id));
    QVERIFY(stalled.waitForConnected(5000));
    // The size is given because the constructor would otherwise stop at the first zero and send
    // nothing.
    stalled.write(QByteArray("\0\0", 2)); // half a length, then nothing
    QVERIFY(stalled.waitForBytesWritten(5000));

    // The first instance keeps serving while that connection hangs.
    const QString sent = runSecondStart(id, "w|4");
    QVERIFY2(sent.startsWith("sent=1"), qPrintable(sent));
    QTRY_COMPARE(first->messages(), QStringList{messageLine("w|4")});

    // And drops the stalled one with a warning.
    QTRY_VERIFY_WITH_TIMEOUT(first->errors().contains("QtLocalPeer: Message reception failed"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(stalled.state() == QLocalSocket::UnconnectedState, 10000);
}

void TstSingleApp::oversizedMessageIsRefused()
{
    const QString id = "oversized";
    auto first = startFirst(id);
    QVERIFY(first->printed("ready"));

    QLocalSocket socket;
    socket.connectToServer(QtLocalPeer::socketNameFor(id));
    QVERIFY(socket.waitForConnected(5000));
    // Announces a length of 0x7fffffff, 2147483647 bytes, and sends none of them. The refusal has
    // to come from the length alone, before a body is waited for.
    socket.write(QByteArray("\x7f\xff\xff\xff", 4));
    QVERIFY(socket.waitForBytesWritten(5000));
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QLocalSocket::UnconnectedState, 5000);
    QTRY_VERIFY(first->errors().contains("exceeds the limit"));
    QVERIFY(first->messages().isEmpty());
    QVERIFY(runSecondStart(id, "v|5").startsWith("sent=1"));
}

void TstSingleApp::largestMessageArrives()
{
    const QString id = "largest";
    auto first = startFirst(id);
    QVERIFY(first->printed("ready"));

    // Exactly the limit has to pass; the 4 length bytes that frame() adds come on top of it.
    const QByteArray text(QtLocalPeer::kMaxMessageBytes, 'm');
    QLocalSocket socket;
    socket.connectToServer(QtLocalPeer::socketNameFor(id));
    QVERIFY(socket.waitForConnected(5000));
    socket.write(frame(text));
    QVERIFY(socket.waitForBytesWritten(5000));
    QByteArray answer;
    // The 3 bytes may come in pieces. A timeout ends the loop with a shorter answer, which the
    // comparison then reports.
    while (answer.size() < 3 && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    QCOMPARE(answer, QByteArray("ack"));
    QTRY_COMPARE(first->messages(), QStringList{messageLine(text)});
}

void TstSingleApp::junkConnectionFloodKeepsTheLogSmall()
{
    const QString id = "flood";
    const QString folder = makeLoggingAppFolder(m_roots.path() + "/flood-app");
    QVERIFY(!folder.isEmpty());
    auto first = startFirst(id, {"--app-folder", folder});
    QVERIFY2(first->printed("ready"), qPrintable(first->output() + first->errors()));

    // Connect and hang up at once, as fast as the instance takes them: 2000 times, or for 30 s
    // on a machine too busy for that, which is still many times what the log lets through.
    constexpr int Connections = 2000;
    // Bounds the time and not the count: the checks below use the connections really made, so
    // fewer than 2000 are fine.
    constexpr qint64 FloodMs = 30000;
    QElapsedTimer clock;
    clock.start();
    int connected = 0;
    int attempts = 0;
    for (; attempts < Connections && clock.elapsed() < FloodMs; ++attempts) {
        QLocalSocket junk;
        junk.connectToServer(QtLocalPeer::socketNameFor(id));
        if (junk.waitForConnected(5000))
            ++connected;
        // Hangs up without a byte sent, which the instance has to report as a failed reception.
        junk.abort();
    }
    // Guards the test itself: with too few connections the limiter would hardly have to suppress
    // anything, and the checks below would pass for the wrong reason.
    QVERIFY2(connected > attempts / 2 && connected > 20 * KcRateLimitedLog::DefaultLinesPerWindow,
             qPrintable(QStringLiteral("%1 of %2 connected").arg(connected).arg(attempts)));

    // Every connection is accounted for, written or counted ...
    QTRY_COMPARE_WITH_TIMEOUT(accountedFailures(logLines(folder)), connected, 60000);
    const QStringList lines = logLines(folder);
    QVERIFY2(!lines.filter("more suppressed").isEmpty(), qPrintable(lines.mid(0, 20).join('\n')));
    // ... in a few lines a second: each window of the limiter (a second at least) writes its lines
    // and one count line.
    const qint64 windows = clock.elapsed() / KcRateLimitedLog::DefaultWindowMs + 1;
    // The division drops the window in progress and the + 1 adds it back: 3500 ms with windows of
    // 1000 ms would give 4. The clock is read after the lines, so no window they were written in
    // is left out. All lines of the log count here, not just the failures.
    QVERIFY2(lines.size() <= windows * (KcRateLimitedLog::DefaultLinesPerWindow + 1),
             qPrintable(QStringLiteral("%1 lines for %2 connections in %3 windows")
                                .arg(lines.size())
                                .arg(connected)
                                .arg(windows)));

    // The instance still serves a real start.
    QVERIFY(runSecondStart(id, "u|6").startsWith("sent=1"));
    QTRY_COMPARE(first->messages(), QStringList{messageLine("u|6")});
}

void TstSingleApp::receptionFailureIsLoggedAsUtf8()
{
    // Qt's own Chinese catalog, which the program loads with its translations.
    const QString qm = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qt_zh_CN.qm";
    QTranslator translator;
    QVERIFY2(translator.load(qm), qPrintable(qm + " (package qttranslations5-l10n)"));
    const QString closed = translator.translate("QLocalSocket", "%1: Remote closed").remove("%1");
    // An untranslated text comes back empty, and every line contains an empty string, so the last
    // check would pass without testing anything. Characters above 0xff also can't be written as
    // Latin-1.
    QVERIFY(std::any_of(closed.cbegin(), closed.cend(), [](QChar c) { return c.unicode() > 0xff; }));

    const QString id = "utf8-log";
    const QString folder = makeLoggingAppFolder(m_roots.path() + "/utf8-app");
    QVERIFY(!folder.isEmpty());
    auto first = startFirst(id, {"--app-folder", folder, "--translation", qm});
    QVERIFY2(first->printed("ready"), qPrintable(first->output() + first->errors()));

    QLocalSocket junk;
    junk.connectToServer(QtLocalPeer::socketNameFor(id));
    QVERIFY(junk.waitForConnected(5000));
    junk.abort();

    QTRY_COMPARE(logLines(folder).filter("Message reception failed").size(), 1);
    const QString line = logLines(folder).filter("Message reception failed").first();
    // logLines decodes the file as UTF-8, so the text is found only if it was written in that
    // encoding.
    QVERIFY2(line.contains(closed), qPrintable(line));
}

// This process needs an event loop for its sockets but no display; only the helpers are
// QApplications.
QTEST_GUILESS_MAIN(TstSingleApp)

#include "tst_singleapp.moc"
