/*
 * Checks the log file writer: line format, file names, level threshold, target folder and the
 * switch that installs the Qt message handler. Most tests write a version.ini, call the handler
 * directly through log() and read the resulting file back. A settable clock replaces the real
 * time, so file names and time stamps are known in advance. Handler, clock and program folder are
 * global to the process, so init sets up the last two and cleanup resets them, while tests that
 * install a handler remove it themselves.
 */
#include "filelog.h"
#include "kcappfolder.h"
#include "kctestroots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Atomic because the handler reads the clock from several threads at once in
// linesFromManyThreadsStayWhole.
std::atomic<qint64> s_nowMs{0};

QDateTime testClock()
{
    return QDateTime::fromMSecsSinceEpoch(s_nowMs.load());
}

void setNow(const QDateTime& time)
{
    s_nowMs.store(time.toMSecsSinceEpoch());
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A log file that was never created reads as empty, which lets the tests check for dropped lines
// with a plain contains.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Calls the handler without installing it, so file name and line number can be chosen and Qt's own
// output stays as it is. The context only stores pointers, so the texts must live until the call
// returns.
void log(QtMsgType type, const QString& text, const char* file = "src/unit.cpp", int line = 7)
{
    const QMessageLogContext context(file, line, "void f()", "default");
    fileMessageHandler(type, context, text);
}

// Does nothing; its address serves as a marker that gate() looks for.
void sentinelHandler(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

class TstFileLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineFormat_data();
    void lineFormat();
    void fileName_data();
    void fileName();
    void writesWholeLines();
    void newFileEveryMinute();
    void levelThreshold_data();
    void levelThreshold();
    void gate_data();
    void gate();
    void iniChangesTakeEffectAtOnce();
    void windowsFolderIsMapped_data();
    void windowsFolderIsMapped();
    void removedFileIsOpenedAgain();
    void linesFromManyThreadsStayWhole();
    void loggingInsideTheHandlerDoesNotDeadlock();

private:
    QString logFolder() const { return m_dir->path() + "/log"; }
    // Replaces the whole file, so each call has to repeat the Path line if the folder is to stay
    // the same.
    void writeIni(const QByteArray& logGroup);

    QScopedPointer<KcTestRoots> m_roots;
    QScopedPointer<QTemporaryDir> m_dir;
};

// Sets the clock to 09:05:03.042 on 5 March, which gives the prefix 09:05:03 042 and the file name
// log_03-05_0905.txt used throughout. Tests that need another moment call setNow afterwards.
void TstFileLog::init()
{
    m_roots.reset(new KcTestRoots);
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    KcAppFolder::setPath(m_dir->path());
    KcFileLog::setClock(&testClock);
    setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3, 42)));
}

// The clock and program folder are reset before the temporary folders are deleted, so nothing
// global still points at them.
void TstFileLog::cleanup()
{
    KcFileLog::setClock(nullptr);
    KcAppFolder::setPath(QString());
    m_dir.reset();
    m_roots.reset();
}

void TstFileLog::writeIni(const QByteArray& logGroup)
{
    writeFile(m_dir->path() + "/version.ini", "[Log]\n" + logGroup);
}

// Hours, minutes and seconds have two digits and milliseconds three, so 42 ms appears as 042.
void TstFileLog::lineFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("line");

    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("app/main.cpp")
                           << "09:05:03 042 Debug: hello %1 (app/main.cpp 12)";
    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("a.cpp") << "09:05:03 042 Warning: hello %1 (a.cpp 12)";
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("a.cpp") << "09:05:03 042 Critical: hello %1 (a.cpp 12)";
    QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray("a.cpp") << "09:05:03 042 Fatal: hello %1 (a.cpp 12)";
    QTest::newRow("info") << int(QtInfoMsg) << QByteArray("a.cpp") << "09:05:03 042 Info: hello %1 (a.cpp 12)";
    // With no source file the name is left out but the blank before the line number stays, hence (
    // 12).
    QTest::newRow("no context") << int(QtInfoMsg) << QByteArray() << "09:05:03 042 Info: hello %1 ( 12)";
}

void TstFileLog::lineFormat()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(QString, line);

    // An empty column becomes a null pointer, which is what Qt passes when a message has no source
    // information.
    const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), 12, nullptr, nullptr);
    // A placeholder inside the message stays as it is.
    QCOMPARE(KcFileLog::formatLine(testClock(), QtMsgType(type), context, QStringLiteral("hello %1")), line);
}

// The name is cut to the minute: 09:05:59.999 still belongs to 0905. The year isn't part of it, so
// the same minute a year later gets the same name.
void TstFileLog::fileName_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("name");

    QTest::newRow("morning") << QDateTime(QDate(2024, 3, 5), QTime(9, 5, 59, 999)) << "log_03-05_0905.txt";
    QTest::newRow("year end") << QDateTime(QDate(2023, 12, 31), QTime(23, 59)) << "log_12-31_2359.txt";
    QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << "log_01-01_0000.txt";
}

void TstFileLog::fileName()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, name);
    QCOMPARE(KcFileLog::fileName(time), name);
}

// Two lines of different types go to one file, and the second must follow the first instead of
// replacing it.
void TstFileLog::writesWholeLines()
{
    writeIni("Path=" + logFolder().toUtf8() + "/deep/er\n");
    log(QtDebugMsg, QStringLiteral("first"));
    log(QtWarningMsg, QString::fromUtf8("第二"), "b.cpp", 99);

    // The folder is made with its parents; each line ends with CR LF; text is UTF-8.
    QCOMPARE(readFile(logFolder() + "/deep/er/log_03-05_0905.txt"),
             QByteArray("09:05:03 042 Debug: first (src/unit.cpp 7)\r\n"
                        "09:05:03 042 Warning: ") + QString::fromUtf8("第二").toUtf8()
                 + " (b.cpp 99)\r\n");
}

// The two moments are one millisecond apart but on different sides of a minute, so each line must
// land in a file of its own.
void TstFileLog::newFileEveryMinute()
{
    writeIni("Path=" + logFolder().toUtf8() + "\n");
    setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 59, 999)));
    log(QtDebugMsg, QStringLiteral("before"));
    setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 1, 0, 0)));
    log(QtDebugMsg, QStringLiteral("after"));

    // entryList sorts by name, so the order of the expected list is fixed.
    QCOMPARE(QDir(logFolder()).entryList(QDir::Files), (QStringList{"log_03-05_1000.txt", "log_03-05_1001.txt"}));
    QVERIFY(readFile(logFolder() + "/log_03-05_1000.txt").contains("before"));
    QVERIFY(!readFile(logFolder() + "/log_03-05_1000.txt").contains("after"));
    QVERIFY(readFile(logFolder() + "/log_03-05_1001.txt").contains("after"));
}

// Info is the most detailed level here: it is written only when Level says info, while debug is
// written even without a Level. The numbers of QtMsgType don't give this order directly, as
// QtInfoMsg has the highest one.
void TstFileLog::levelThreshold_data()
{
    QTest::addColumn<QByteArray>("levelLine");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("written");

    QTest::newRow("no level, debug") << QByteArray() << int(QtDebugMsg) << true;
    QTest::newRow("no level, info") << QByteArray() << int(QtInfoMsg) << false;
    QTest::newRow("Debug, fatal") << QByteArray("Level=Debug\n") << int(QtFatalMsg) << true;
    QTest::newRow("Debug, info") << QByteArray("Level=Debug\n") << int(QtInfoMsg) << false;
    QTest::newRow("warning, info") << QByteArray("Level=warning\n") << int(QtInfoMsg) << false;
    QTest::newRow("info, info") << QByteArray("Level=info\n") << int(QtInfoMsg) << true;
    // Upper and lower case make no difference to the level name.
    QTest::newRow("INFO, info") << QByteArray("Level=INFO\n") << int(QtInfoMsg) << true;
    QTest::newRow("Info, debug") << QByteArray("Level=Info\n") << int(QtDebugMsg) << true;
    // The quotes keep the trailing blank, which QSettings would otherwise trim. The name then
    // doesn't match info, so the info line is dropped.
    QTest::newRow("info with blank, info") << QByteArray("Level=\"info \"\n") << int(QtInfoMsg) << false;
}

void TstFileLog::levelThreshold()
{
    QFETCH(QByteArray, levelLine);
    QFETCH(int, type);
    QFETCH(bool, written);

    writeIni("Path=" + logFolder().toUtf8() + "\n" + levelLine);
    log(QtMsgType(type), QStringLiteral("probe"));
    QCOMPARE(readFile(logFolder() + "/log_03-05_0905.txt").contains("probe"), written);
}

// NeedLog is returned as the number it holds; a missing key, a missing file or text counts as 0.
void TstFileLog::gate_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("enabled");

    QTest::newRow("no file") << QByteArray() << 0;
    QTest::newRow("no key") << QByteArray("[Log]\nLevel=info\n") << 0;
    QTest::newRow("0") << QByteArray("[Log]\nNeedLog=0\n") << 0;
    QTest::newRow("1") << QByteArray("[Log]\nNeedLog=1\n") << 1;
    QTest::newRow("2") << QByteArray("[Log]\nNeedLog=2\n") << 2;
    QTest::newRow("text") << QByteArray("[Log]\nNeedLog=yes\n") << 0;
}

// NeedLog=2 shows the difference between the two functions: isLogEnabled returns 2, yet
// installFileLog refuses and leaves the earlier handler in place.
void TstFileLog::gate()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, enabled);

    if (!ini.isEmpty())
        writeFile(m_dir->path() + "/version.ini", ini);
    QCOMPARE(isLogEnabled(), enabled);

    // Only exactly 1 installs the handler.
    qInstallMessageHandler(&sentinelHandler);
    QCOMPARE(installFileLog(), enabled == 1);
    // qInstallMessageHandler returns the handler it replaces, the only way to ask which one was
    // active. Passing nullptr also brings back Qt's default.
    const QtMessageHandler installed = qInstallMessageHandler(nullptr);
    QCOMPARE(installed == &fileMessageHandler, enabled == 1);
    QCOMPARE(installed == &sentinelHandler, enabled != 1);
}

// The clock stands still, so all three lines would share one file name; only level and folder
// change. Each new version.ini must count for the very next line, without a restart.
void TstFileLog::iniChangesTakeEffectAtOnce()
{
    const QString other = m_dir->path() + "/other";
    writeIni("Path=" + logFolder().toUtf8() + "\nLevel=Debug\n");
    log(QtInfoMsg, QStringLiteral("dropped"));
    writeIni("Path=" + logFolder().toUtf8() + "\nLevel=info\n");
    log(QtInfoMsg, QStringLiteral("kept"));
    writeIni("Path=" + other.toUtf8() + "\nLevel=info\n");
    log(QtInfoMsg, QStringLiteral("moved"));

    const QByteArray first = readFile(logFolder() + "/log_03-05_0905.txt");
    QVERIFY(!first.contains("dropped"));
    QVERIFY(first.contains("kept"));
    QVERIFY(!first.contains("moved"));
    QVERIFY(readFile(other + "/log_03-05_0905.txt").contains("moved"));
}

// A folder under C:/ProgramData is moved below the data root, keeping the rest of the path.
// Without a Path line a default folder there is used.
void TstFileLog::windowsFolderIsMapped_data()
{
    QTest::addColumn<QByteArray>("pathLine");
    QTest::addColumn<QString>("folderUnderDataRoot");

    QTest::newRow("default") << QByteArray() << "/VaClass/VaronClass/Log";
    QTest::newRow("windows path") << QByteArray("Path=C:/ProgramData/Custom/Logs\n") << "/Custom/Logs";
    // Two layers of escaping: the C++ literal puts double backslashes in the file, and QSettings
    // reads each pair as one, giving c:\ProgramData\Other. The drive letter may be lower case.
    QTest::newRow("backslashes") << QByteArray("Path=c:\\\\ProgramData\\\\Other\n") << "/Other";
}

void TstFileLog::windowsFolderIsMapped()
{
    QFETCH(QByteArray, pathLine);
    QFETCH(QString, folderUnderDataRoot);

    writeIni(pathLine);
    log(QtDebugMsg, QStringLiteral("mapped"));
    const QString folder = QDir::cleanPath(m_roots->dataRoot() + folderUnderDataRoot);
    // The folder is printed on failure, because the data root changes from run to run.
    QVERIFY2(readFile(folder + "/log_03-05_0905.txt").contains("mapped"), qPrintable(folder));
}

// Both lines belong to the same minute and thus the same file name. The writer must notice that
// the file has gone; on Unix, writing to a deleted file that is still open succeeds and the text
// is lost.
void TstFileLog::removedFileIsOpenedAgain()
{
    writeIni("Path=" + logFolder().toUtf8() + "\n");
    log(QtDebugMsg, QStringLiteral("one"));
    QVERIFY(QDir(logFolder()).removeRecursively());
    log(QtDebugMsg, QStringLiteral("two"));

    const QByteArray content = readFile(logFolder() + "/log_03-05_0905.txt");
    QVERIFY(!content.contains("one"));
    QVERIFY(content.contains("two"));
}

void TstFileLog::linesFromManyThreadsStayWhole()
{
    writeIni("Path=" + logFolder().toUtf8() + "\n");
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    QList<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run.
        threads.append(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                log(QtDebugMsg, QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(40, 'x')));
        }));
        threads.last()->start();
    }
    // Each thread must have ended before it is deleted and before the file is read, or lines could
    // still be missing.
    for (QThread* thread : threads) {
        QVERIFY(thread->wait(30000));
        delete thread;
    }

    const QList<QByteArray> lines = readFile(logFolder() + "/log_03-05_0905.txt").split('\n');
    // 4 * 500 lines make 2000 line ends, and splitting at them gives 2001 parts, the last one
    // empty.
    QCOMPARE(lines.size(), kThreads * kLines + 1); // the text ends with a line end
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i < lines.size() - 1; ++i) {
        // Splitting at the line feed leaves the carriage return on each part. A line torn apart or
        // mixed with another would lack the right start or end.
        QVERIFY2(lines.at(i).startsWith("09:05:03 042 Debug: thread ") && lines.at(i).endsWith("(src/unit.cpp 7)\r"),
                 lines.at(i).constData());
    }
}

// Runs the message in a thread of its own, so a handler that waits for itself shows up as a
// timeout and doesn't hang the whole test run.
void TstFileLog::loggingInsideTheHandlerDoesNotDeadlock()
{
    // An empty folder makes the handler's own folder check warn through Qt, inside the handler.
    writeIni("Path=\n");
    const QString previousDir = QDir::currentPath();
    // The working folder is where the line will end up. It belongs to the whole process and has to
    // be restored.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    qInstallMessageHandler(&fileMessageHandler);
    QThread* thread = QThread::create([] { qDebug("outer message"); });
    thread->start();
    const bool finished = thread->wait(10000);
    // Handler and working folder are put back before the check below, because a failing QVERIFY
    // returns at once.
    qInstallMessageHandler(nullptr);
    QDir::setCurrent(previousDir);
    QVERIFY2(finished, "the handler deadlocked on a message logged from inside itself");
    // Reached only when the thread has finished; Qt aborts the program if a running QThread is
    // deleted.
    delete thread;

    // Without a folder the line goes to the working folder.
    QVERIFY(readFile(m_dir->path() + "/log_03-05_0905.txt").contains("Debug: outer message"));
}

// No window system is needed: the application object and threads from Qt Core are enough.
QTEST_GUILESS_MAIN(TstFileLog)

#include "tst_filelog.moc"
