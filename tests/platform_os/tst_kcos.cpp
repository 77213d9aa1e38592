/*
 * Runs the platform helpers for folders, processes, power, touch, clock, record hand-over and USB
 * events against real files, child processes and sockets. initTestCase() makes the shared test
 * roots, then starts two private message buses and puts their addresses in the environment; the
 * power test places fake services on those buses and is skipped if they did not start. Tests that
 * need other folders or programs make their own roots or change single variables through a guard
 * that puts them back. Cases with many inputs are tables, where one row differs from its
 * neighbours in one respect.
 */
#include "kchandoversegment.h"
#include "kcpaths.h"
#include "kcpower.h"
#include "kcprocesses.h"
#include "kcsysteminfo.h"
#include "kcsystemclock.h"
#include "kctouchkeyboard.h"
#include "kcusbdevicewatcher.h"
#include "kctestroots.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTouchDevice>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the permission bits of the path itself: lstat() does not follow a link. A path that cannot
// be read gives -1, which no real mode can equal.
int modeOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type: a folder's st_mode of 040755 becomes 0755.
    return int(st.st_mode & 07777);
}

// Sets or unsets one environment variable for the life of the object.
class EnvGuard
{
public:
    // The old value is saved in the initialiser list, before the body overwrites it. Pass a string
    // literal as the name, because the pointer is kept and used again in the destructor. With set
    // false the value is ignored and the variable is removed.
    EnvGuard(const char* name, const QByteArray& value, bool set = true)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        // qgetenv() gives an empty array both for an unset variable and for an empty one; the flag
        // keeps the two apart, so an unset variable is unset again.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_wasSet;
};

// A uevent as the kernel sends it: the "ACTION@DEVPATH" header, then KEY=VALUE fields, each
// ended by a zero byte.
QByteArray uevent(const QByteArray& header, const QList<QByteArray>& fields)
{
    // The zero bytes count in the array's length, so a message has to be handed on with its size
    // and not as a C string.
    QByteArray message = header + '\0';
    for (const QByteArray& field : fields)
        message += field + '\0';
    return message;
}

// Builds a complete, valid message for a whole USB device, with header and fields in agreement.
// The header "add@" plus path plus zero byte is path.size() + 5 bytes long, an offset the table
// below uses to cut it off.
QByteArray usbDeviceUevent(const QByteArray& action, const QByteArray& devPath)
{
    return uevent(action + '@' + devPath, {"ACTION=" + action, "DEVPATH=" + devPath, "SUBSYSTEM=usb",
                                            "MAJOR=189", "MINOR=5", "DEVNAME=bus/usb/001/006",
                                            "DEVTYPE=usb_device", "PRODUCT=46d/825/10", "SEQNUM=4711"});
}

} // namespace

// Stands in for the desktop's screen saver and the login manager on a private bus; lives on a
// thread of its own so that the blocking calls of the code under test get their answers.
class FakePowerServices : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Written on the service thread and read on the test's thread, hence atomic.
    QAtomicInt screenSaverCalls;
    QAtomicInt screenSaverArgsOk;

public slots:
    // Qt exports the slot under its own name and derives the D-Bus signature from the C++ types,
    // so name, argument order and the uint result are the contract with the caller.
    uint Inhibit(const QString& application, const QString& reason)
    {
        screenSaverCalls.fetchAndAddOrdered(1);
        // Counted apart from the calls, so that a call with an empty name or reason shows up as a
        // difference between the two counters.
        if (!application.isEmpty() && !reason.isEmpty())
            screenSaverArgsOk.fetchAndAddOrdered(1);
        return 42;
    }
};

// Plays the login manager on the private system bus. Its Inhibit answers with a file descriptor,
// and an inhibition of this kind lasts as long as the caller keeps that descriptor open.
class FakeLogin1 : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QAtomicInt calls;
    QString what; // read after the call has been answered
    QString mode;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what_, const QString& who, const QString& why,
                                    const QString& mode_)
    {
        Q_UNUSED(who)
        Q_UNUSED(why)
        what = what_;
        mode = mode_;
        // Counted last: the test reads this counter before the two strings, so the atomic pair
        // makes their new values visible to it.
        calls.fetchAndAddOrdered(1);
        int fds[2] = {-1, -1};
        // A pipe is a cheap source of a real descriptor to pass over the bus. If it fails, the
        // caller gets an invalid one.
        if (::pipe(fds) != 0)
            return {};
        QDBusUnixFileDescriptor lock(fds[0]); // dups it
        ::close(fds[0]);
        ::close(fds[1]);
        // Both ends of the pipe are closed by now; the duplicate inside the returned object is
        // what stays open and travels to the caller.
        return lock;
    }
};

// Qt Test runs the slots in the order of their declaration and calls a slot ending in _data for
// the rows of its partner.
class TstKcOs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pathsFollowEnvironment();
    void runtimeDirIsPrivate();
    void runtimeDirRefusesWhatIsNotAFolder_data();
    void runtimeDirRefusesWhatIsNotAFolder();
    void mapWindowsPath_data();
    void mapWindowsPath();

    void listProcessesFindsItself();
    void sameImage_data();
    void sameImage();
    void killByImageName_data();
    void killByImageName();

    void mapPowerBroadcast_data();
    void mapPowerBroadcast();
    void keepAwakeAndSleepNotices();

    void buildNumber_data();
    void buildNumber();
    void touchDevices();
    void touchKeyboard();
    void handOverSegment();
    void clockUnderTestWritesItsFile();
    void clockMovedForTestRunsOn();
    void usbUevent_data();
    void usbUevent();
    void usbWatcherTakesOnlyTheKernelsMessages();

private:
    QString startBus(QProcess* daemon);
    QString copyOfSleep(const QString& name);

    // A pointer, so that the roots are made in initTestCase() and their validity can be checked
    // there. startBus() and copyOfSleep() use its temp folder and need it to be set.
    std::unique_ptr<KcTestRoots> m_roots;
    QProcess m_sessionBus;
    QProcess m_systemBus;
    // Empty means that both buses run; otherwise the text is the reason given by the skipped test.
    QString m_busSkipReason;
};

// Starts a bus daemon and returns the address clients connect to, or an empty string if the
// program is missing, does not start or prints no address in time.
QString TstKcOs::startBus(QProcess* daemon)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return {};
    // --nofork keeps the daemon our direct child, so that killing the QProcess ends it. The
    // address is printed to descriptor 1, the output QProcess reads. The "system" bus uses the
    // session configuration too, because that lets an ordinary process own a name such as the
    // login manager's. With tmpdir each daemon picks its own socket name, so the two do not
    // collide.
    daemon->start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1"),
                            QStringLiteral("--address=unix:tmpdir=%1").arg(m_roots->tempDir())});
    if (!daemon->waitForStarted(5000))
        return {};
    // The output may arrive in pieces, so this waits for a complete line. The 5 seconds apply to
    // each wait, not to the whole loop.
    while (!daemon->canReadLine()) {
        if (!daemon->waitForReadyRead(5000))
            return {};
    }
    return QString::fromUtf8(daemon->readLine()).trimmed();
}

void TstKcOs::initTestCase()
{
    // Comes first, because the buses put their sockets in this temp folder.
    m_roots = std::make_unique<KcTestRoots>();
    QVERIFY(m_roots->isValid());

    // Private session and "system" buses, set before anything in this process asks for a bus.
    const QString session = startBus(&m_sessionBus);
    const QString system = startBus(&m_systemBus);
    // One bus without the other is no use to the power test, so the environment is left alone if
    // either failed. The other tests run all the same.
    if (session.isEmpty() || system.isEmpty()) {
        m_busSkipReason = QStringLiteral("dbus-daemon is not installed or did not start");
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.toUtf8());
}

void TstKcOs::cleanupTestCase()
{
    for (QProcess* daemon : {&m_sessionBus, &m_systemBus}) {
        // A daemon that was never started is left alone. Waiting after the kill reaps the child
        // before its QProcess is destroyed.
        if (daemon->state() != QProcess::NotRunning) {
            daemon->kill();
            daemon->waitForFinished(5000);
        }
    }
}

void TstKcOs::pathsFollowEnvironment()
{
    KcTestRoots roots;
    QVERIFY(roots.isValid());
    QCOMPARE(KcPaths::programDataRoot(), roots.dataRoot());
    QCOMPARE(KcPaths::allUsersProfile(), roots.dataRoot());
    QCOMPARE(KcPaths::desktopDir(), roots.desktopDir());
    QCOMPARE(KcPaths::runtimeDir(), roots.runtimeDir());

    // A trailing slash in a variable names the same folder.
    EnvGuard data("KC_DATA_ROOT", (roots.dataRoot() + "/").toLocal8Bit());
    QCOMPARE(KcPaths::programDataRoot(), roots.dataRoot());
}

void TstKcOs::runtimeDirIsPrivate()
{
    KcTestRoots roots;
    QVERIFY(roots.isValid());

    // An existing folder with wider rights is tightened.
    QVERIFY(QFile::setPermissions(roots.runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                          | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                          | QFileDevice::ExeOther));
    // Confirms the starting point, so that the 0700 below can only come from the call in between.
    QCOMPARE(modeOf(roots.runtimeDir()), 0755);
    QCOMPARE(KcPaths::runtimeDir(), roots.runtimeDir());
    QCOMPARE(modeOf(roots.runtimeDir()), 0700);

    // A missing one is made with its parents; only the last folder is made private.
    const QString nested = roots.path() + "/a/b/run";
    {
        EnvGuard runtime("KC_RUNTIME_DIR", nested.toLocal8Bit());
        // The answer differs from the one a few lines up in the same process, so the variable is
        // read at each call and not remembered.
        QCOMPARE(KcPaths::runtimeDir(), nested);
        QCOMPARE(modeOf(nested), 0700);
    }

    // Without KC_RUNTIME_DIR the folder lives in the session's runtime folder.
    {
        // Has to be removed and not just emptied here, to test the case where the variable does
        // not exist. Both guards end with the block.
        EnvGuard runtime("KC_RUNTIME_DIR", {}, false);
        EnvGuard xdg("XDG_RUNTIME_DIR", roots.path().toLocal8Bit());
        QCOMPARE(KcPaths::runtimeDir(), roots.path() + "/varonclass");
        QCOMPARE(modeOf(roots.path() + "/varonclass"), 0700);
    }
}

void TstKcOs::runtimeDirRefusesWhatIsNotAFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain file") << "file";
    QTest::newRow("link to a folder") << "link";
}

void TstKcOs::runtimeDirRefusesWhatIsNotAFolder()
{
    QFETCH(QString, kind);
    KcTestRoots roots;
    QVERIFY(roots.isValid());
    const QString path = roots.path() + "/taken";
    if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        // The link leads to an existing, usable folder, so a refusal is due to the link itself and
        // not to a bad target.
        QVERIFY(QFile::link(roots.runtimeDir(), path));
    }
    EnvGuard runtime("KC_RUNTIME_DIR", path.toLocal8Bit());
    // This does more than silence the warning: the test fails if no matching message is logged. It
    // has to stand before the call that logs.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("runtime folder"));
    // An empty path is the sign of refusal, so callers have to check for it before they build a
    // file name on the result.
    QCOMPARE(KcPaths::runtimeDir(), QString());
}

void TstKcOs::mapWindowsPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("relative"); // below the data root; "=" keeps the path as it is

    QTest::newRow("log folder") << "C:/ProgramData/VaClass/VaronClass/Log" << "/VaClass/VaronClass/Log";
    QTest::newRow("back slashes") << "C:\\ProgramData\\VaClass\\x.ini" << "/VaClass/x.ini";
    QTest::newRow("any case") << "c:/programdata/VaClass" << "/VaClass";
    // An empty second column expects the data root itself, without a slash at its end; it is not
    // the same as "=".
    QTest::newRow("root itself") << "C:/ProgramData" << "";
    QTest::newRow("environment name") << "%ALLUSERSPROFILE%/VaronClassDeviceInfo/config/"
                                      << "/VaronClassDeviceInfo/config/";
    QTest::newRow("environment name, lower case") << "%allusersprofile%\\a" << "/a";
    // The prefix has to end at a folder boundary: "C:/ProgramDataX" begins with the same letters
    // but is another folder.
    QTest::newRow("longer folder name") << "C:/ProgramDataX/a" << "=";
    QTest::newRow("other drive") << "D:/ProgramData/a" << "=";
    QTest::newRow("unix path") << "/var/lib/x" << "=";
    QTest::newRow("relative") << "ProgramData/a" << "=";
    QTest::newRow("empty") << "" << "=";
}

void TstKcOs::mapWindowsPath()
{
    QFETCH(QString, path);
    QFETCH(QString, relative);
    KcTestRoots roots;
    // For example "c:/programdata/VaClass" must give the data root followed by "/VaClass", while
    // "D:/ProgramData/a" must come back as it went in.
    const QString expected = relative == "=" ? path : roots.dataRoot() + relative;
    QCOMPARE(KcPaths::mapWindowsPath(path), expected);
}

void TstKcOs::listProcessesFindsItself()
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qint64 pid = QCoreApplication::applicationPid();
    bool found = false;
    for (const KcProcesses::ProcessInfo& info : KcProcesses::listProcesses()) {
        if (info.pid == pid) {
            QCOMPARE(info.imageName, self);
            found = true;
        }
    }
    // Without this check a listing that misses the test's own process would pass, since the
    // comparison in the loop would not run.
    QVERIFY(found);
    QVERIFY(KcProcesses::isRunning(self));
    QVERIFY(KcProcesses::isRunning(self + ".exe"));
    // The listing shows every image with ".exe", as callers search it.
    QVERIFY(KcProcesses::taskListText().contains(QStringLiteral("%1.exe %2\n").arg(self).arg(pid)));
    QVERIFY(KcProcesses::isPidAlive(pid));
    // To kill() the ids 0 and -1 mean groups of processes, so a plain probe with signal 0 could
    // report them as alive. They have to count as no process.
    QVERIFY(!KcProcesses::isPidAlive(0));
    QVERIFY(!KcProcesses::isPidAlive(-1));
}

// The ".exe" suffix is optional and its case is ignored, while the name before it is compared with
// case. A name that is empty, or empty once the suffix is gone, matches nothing, not even another
// empty one.
void TstKcOs::sameImage_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("with and without") << "VaronCanvas.exe" << "VaronCanvas" << true;
    QTest::newRow("suffix case") << "VaronCanvas.EXE" << "VaronCanvas.exe" << true;
    QTest::newRow("base case") << "varoncanvas.exe" << "VaronCanvas" << false;
    QTest::newRow("prefix only") << "VaronCanvas2" << "VaronCanvas.exe" << false;
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("suffix alone") << ".exe" << "" << false;
}

void TstKcOs::sameImage()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(KcProcesses::sameImage(a, b), same);
    // Asked both ways round, so that the suffix may stand on either side.
    QCOMPARE(KcProcesses::sameImage(b, a), same);
}

// Gives a harmless long-running program under a name of our choice, since processes are looked up
// by the file name of their image. Returns an empty string if there is no sleep program or the
// copy fails.
QString TstKcOs::copyOfSleep(const QString& name)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    const QString copy = m_roots->tempDir() + QLatin1Char('/') + name;
    // Later rows ask for the same names again, and QFile::copy() does not overwrite, so an
    // existing copy is reused.
    if (sleep.isEmpty() || (!QFile::exists(copy) && !QFile::copy(sleep, copy)))
        return {};
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return copy;
}

void TstKcOs::killByImageName_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("as name.exe") << ".exe";
    QTest::newRow("as name") << "";
    QTest::newRow("as name.EXE") << ".EXE";
}

void TstKcOs::killByImageName()
{
    QFETCH(QString, suffix);
    // Names of this run only, so that parallel runs never see each other's children.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString victimName = "kcvictim" + pid;
    // With a pid of five digits this name has 16 characters, more than the 15 the kernel keeps as
    // a process's short name. The lookups below therefore need the full image name.
    const QString bystanderName = "kcbystander" + pid;
    const QString victim = copyOfSleep(victimName);
    const QString bystander = copyOfSleep(bystanderName);
    QVERIFY(!victim.isEmpty() && !bystander.isEmpty());

    QProcess first, second, other;
    for (QProcess* process : {&first, &second})
        process->start(victim, {"60"});
    other.start(bystander, {"60"});
    // waitForStarted() returns once the new program is loaded. Before that the child still runs
    // the test's own image and could not be found under its name.
    for (QProcess* process : {&first, &second, &other})
        QVERIFY(process->waitForStarted());

    QVERIFY(KcProcesses::isRunning(victimName + suffix));
    // Two children share the image, so the result shows that all matches are killed and counted,
    // not just the first.
    QCOMPARE(KcProcesses::killByImageName(victimName + suffix), 2);
    for (QProcess* process : {&first, &second}) {
        QVERIFY(process->waitForFinished(10000));
        // QProcess reports death by a signal as CrashExit; a sleep that ended by itself would give
        // NormalExit.
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    }
    // Asked after waitForFinished() has reaped both children, so that no dead entry is left in the
    // process table.
    QVERIFY(!KcProcesses::isRunning(victimName));
    QCOMPARE(KcProcesses::killByImageName(victimName + suffix), 0);

    // Nothing else was touched.
    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(KcProcesses::isRunning(bystanderName));
    // Ends the bystander now instead of leaving it to sleep for its 60 seconds.
    other.kill();
    other.waitForFinished();
}

// Message and wParam have to match together: 4 means suspend only with message 536, and 18 means
// resume only there. The resume by user input is deliberately expected to give None.
void TstKcOs::mapPowerBroadcast_data()
{
    QTest::addColumn<uint>("message");
    QTest::addColumn<qulonglong>("wParam");
    QTest::addColumn<KcPower::PowerEvent>("event");
    QTest::newRow("suspend") << 536u << 4ull << KcPower::PowerEvent::Suspend;
    QTest::newRow("automatic resume") << 536u << 18ull << KcPower::PowerEvent::ResumeAutomatic;
    QTest::newRow("resume by user input") << 536u << 7ull << KcPower::PowerEvent::None;
    QTest::newRow("other wParam") << 536u << 10ull << KcPower::PowerEvent::None;
    QTest::newRow("other message, suspend code") << 537u << 4ull << KcPower::PowerEvent::None;
    QTest::newRow("no message") << 0u << 18ull << KcPower::PowerEvent::None;
}

void TstKcOs::mapPowerBroadcast()
{
    QFETCH(uint, message);
    QFETCH(qulonglong, wParam);
    QFETCH(KcPower::PowerEvent, event);
    QCOMPARE(KcPower::mapPowerBroadcast(message, static_cast<unsigned long>(wParam)), event);
}

void TstKcOs::keepAwakeAndSleepNotices()
{
    if (!m_busSkipReason.isEmpty())
        QSKIP(qPrintable(m_busSkipReason));

    // The services answer from their own thread and connections.
    QThread serviceThread;
    serviceThread.start();
    // Created without a parent, which moveToThread() requires.
    FakePowerServices screenSaver;
    FakeLogin1 login1;
    screenSaver.moveToThread(&serviceThread);
    login1.moveToThread(&serviceThread);
    // Declared after the fakes, so it runs before they are destroyed: the thread has stopped by
    // the time its objects go. It also runs when a failed check returns early.
    auto cleanup = qScopeGuard([&] {
        serviceThread.quit();
        serviceThread.wait();
    });

    // Named connections separate from the default ones, so that the calls really go through the
    // daemon. The addresses come from the environment that initTestCase() set.
    QDBusConnection sessionSide = QDBusConnection::connectToBus(
        qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("fake-session"));
    QDBusConnection systemSide = QDBusConnection::connectToBus(
        qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("fake-system"));
    QVERIFY(sessionSide.isConnected() && systemSide.isConnected());
    QVERIFY(sessionSide.registerService("org.freedesktop.ScreenSaver"));
    QVERIFY(sessionSide.registerObject("/org/freedesktop/ScreenSaver", &screenSaver,
                                       QDBusConnection::ExportAllSlots));
    QVERIFY(systemSide.registerService("org.freedesktop.login1"));
    QVERIFY(systemSide.registerObject("/org/freedesktop/login1", &login1,
                                      QDBusConnection::ExportAllSlots));

    // One call has to reach both services: the screen saver on the session bus for the display,
    // and the login manager on the system bus for sleep.
    QVERIFY(KcPower::keepSystemAndDisplayAwake());
    QCOMPARE(screenSaver.screenSaverCalls.loadAcquire(), 1);
    QCOMPARE(screenSaver.screenSaverArgsOk.loadAcquire(), 1);
    // Read before the two strings below, which are safe to read once the counter shows the call.
    QCOMPARE(login1.calls.loadAcquire(), 1);
    QCOMPARE(login1.what, QStringLiteral("sleep:idle"));
    QCOMPARE(login1.mode, QStringLiteral("block"));
    // Held for the life of the process: asking again asks nobody.
    QVERIFY(KcPower::keepSystemAndDisplayAwake());
    QCOMPARE(screenSaver.screenSaverCalls.loadAcquire(), 1);

    KcPower::PowerEventSource source;
    // Checked before anything is sent, because a signal sent without a subscriber is lost and not
    // delivered later.
    QVERIFY(source.isConnected());
    QSignalSpy spy(&source, &KcPower::PowerEventSource::powerEvent);
    // A real suspend parts the two notices by the sleep itself; sent back to back, Qt's bus
    // thread may hand them over in either order, so each waits for the one before.
    const QList<QPair<bool, KcPower::PowerEvent>> notices{{true, KcPower::PowerEvent::Suspend},
                                                          {false, KcPower::PowerEvent::ResumeAutomatic}};
    for (const auto& notice : notices) {
        // Sent by the connection that owns the login manager's name, so that a subscriber
        // filtering by sender accepts it. The argument is true before the sleep and false after
        // it.
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1",
                                                         "org.freedesktop.login1.Manager",
                                                         "PrepareForSleep");
        signal << notice.first;
        const int before = spy.count();
        QVERIFY(systemSide.send(signal));
        // The notice arrives through the event loop, so the count is polled. It is compared with
        // the count before, as the spy keeps earlier events.
        QTRY_COMPARE(spy.count(), before + 1);
        QCOMPARE(spy.last().at(0).value<KcPower::PowerEvent>(), notice.second);
    }

    sessionSide.unregisterObject("/org/freedesktop/ScreenSaver");
    systemSide.unregisterObject("/org/freedesktop/login1");
    // A named connection stays open in Qt's registry until it is closed by name; letting the local
    // variables go does not close it.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-session"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-system"));
}

// The number after the last dot is expected: "10.0.17134" gives 17134. In "6.1.0-18-amd64" that
// part is "0-18-amd64", which is no number and gives 0, as does the empty part of "10.0.".
void TstKcOs::buildNumber_data()
{
    QTest::addColumn<QString>("kernelVersion");
    QTest::addColumn<int>("build");
    QTest::newRow("Windows 10 1803") << "10.0.17134" << 17134;
    QTest::newRow("Windows 10 1709") << "10.0.16299" << 16299;
    QTest::newRow("bare number") << "17134" << 17134;
    QTest::newRow("linux kernel") << "6.1.0-18-amd64" << 0;
    QTest::newRow("trailing dot") << "10.0." << 0;
    QTest::newRow("empty") << "" << 0;
}

void TstKcOs::buildNumber()
{
    QFETCH(QString, kernelVersion);
    QFETCH(int, build);
    QCOMPARE(KcSystemInfo::buildNumber(kernelVersion), build);
}

void TstKcOs::touchDevices()
{
    const KcSystemInfo::OsVersion os = KcSystemInfo::currentOsVersion();
    QVERIFY(!os.isWindows10);
    QCOMPARE(os.kernelVersion, QSysInfo::kernelVersion());

    // The offscreen platform knows no touch hardware; devices added here stay for the run.
    QCOMPARE(KcSystemInfo::digitizerFlags(), 0);
    QCOMPARE(KcSystemInfo::maximumTouches(), 0);

    QTouchDevice* pad = QTest::createTouchDevice(QTouchDevice::TouchPad);
    pad->setMaximumTouchPoints(4);
    // A touch pad counts as external touch, a touch screen further down as integrated.
    QCOMPARE(KcSystemInfo::digitizerFlags(), KcSystemInfo::kExternalTouch);
    QCOMPARE(KcSystemInfo::maximumTouches(), 4);

    QTouchDevice* screen = QTest::createTouchDevice(QTouchDevice::TouchScreen);
    screen->setMaximumTouchPoints(10);
    QCOMPARE(KcSystemInfo::digitizerFlags(), KcSystemInfo::kIntegratedTouch | KcSystemInfo::kExternalTouch);
    // The largest device decides and the counts are not added up: 4 and 10 give 10, not 14.
    QCOMPARE(KcSystemInfo::maximumTouches(), 10);
}

void TstKcOs::touchKeyboard()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString marker = bin.path() + "/started";
    const QString keyboard = bin.path() + "/florence";
    {
        QFile script(keyboard);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script leaves its marker only if it was started without arguments, so the marker
        // proves both the start and the empty argument list. The block around it closes the file,
        // so the text is complete before it is run.
        script.write(QStringLiteral("#!/bin/sh\n[ $# -eq 0 ] && : > '%1'\n").arg(marker).toUtf8());
    }
    QVERIFY(QFile::setPermissions(keyboard, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    {
        // Nothing on the path: nothing to start.
        EnvGuard chosen("KC_TOUCH_KEYBOARD", {}, false);
        // This folder does not exist, so no keyboard installed on the machine can be found either.
        EnvGuard path("PATH", (bin.path() + "/empty").toLocal8Bit());
        QCOMPARE(KcTouchKeyboard::program(), QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("on-screen keyboard"));
        QVERIFY(!KcTouchKeyboard::start());
    }
    {
        // Found on the path, started without arguments.
        EnvGuard chosen("KC_TOUCH_KEYBOARD", {}, false);
        // The path may hold just this folder, as the script names its shell in full and uses
        // nothing but commands built into it.
        EnvGuard path("PATH", bin.path().toLocal8Bit());
        QCOMPARE(KcTouchKeyboard::program(), keyboard);
        QVERIFY(KcTouchKeyboard::start());
        // start() does not wait for the program to do its work, so the marker is polled for.
        QTRY_VERIFY(QFile::exists(marker));
    }
    {
        // The variable wins; a missing program fails with a log line.
        EnvGuard chosen("KC_TOUCH_KEYBOARD", (bin.path() + "/missing").toLocal8Bit());
        // The variable's value is returned without a check that the file exists; start() is what
        // reports the failure.
        QCOMPARE(KcTouchKeyboard::program(), bin.path() + "/missing");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot start"));
        QVERIFY(!KcTouchKeyboard::start());
    }
}

// The writer's segment replaces one a killed writer left behind, grows for a larger record, and
// goes with its writer; a reader takes what was written and never removes it.
void TstKcOs::handOverSegment()
{
    const QString path = QDir(KcPaths::runtimeDir()).filePath(QStringLiteral("segment-test"));
    {
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly));
        // One megabyte, far more than any record below. If the old file were reused, its rest
        // would show up in the first read.
        left.write(QByteArray(1 << 20, 'x'));
    }
    // Made before the writer and kept through all its changes, so each read has to find the
    // segment as it is at that moment.
    KcHandOverSegment reader(QStringLiteral("segment-test"));
    {
        KcHandOverSegment writer(QStringLiteral("segment-test"));
        QVERIFY(writer.write("first record"));
        QCOMPARE(reader.read(), QByteArray("first record"));
        QVERIFY(writer.write("second"));
        // The segment does not shrink. "second" covers the first 6 of the 12 bytes of "first
        // record", and "record" remains behind it. The reader gets the whole segment, so a record
        // has to tell its own end.
        QCOMPARE(reader.read(), QByteArray("secondrecord"));
        const QByteArray larger(4096, 'L');
        QVERIFY(writer.write(larger));
        QCOMPARE(reader.read(), larger);
        // The mask keeps Qt's digits for user, group and others and drops the separate owner
        // digit. What remains must be read and write for the user, 0x0600, with nothing for the
        // rest.
        QCOMPARE(QFile::permissions(path) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
    QVERIFY(!QFile::exists(path));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read the segment"));
    QCOMPARE(reader.read(), QByteArray());
}

// The roots always turn the clock's setter into a file: no test changes the machine's clock.
void TstKcOs::clockUnderTestWritesItsFile()
{
    KcTestRoots roots;
    // Stops the test before setUtc() is called if the file is not in place.
    QVERIFY(!qEnvironmentVariableIsEmpty("KC_CLOCK_FILE"));
    KcSystemClock clock;
    const QDateTime moment = QDateTime::fromString(QStringLiteral("2026-12-17T07:38:37.250Z"), Qt::ISODateWithMs);
    QVERIFY(clock.setUtc(moment));
    QFile file(roots.clockFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("2026-12-17T07:38:37.250Z\n"));
    // An invalid time is refused and reported as a failure.
    QVERIFY(!clock.setUtc(QDateTime()));
    // Setting the time wrote the file but did not move this object's own clock, which still
    // follows the machine. The minute of tolerance allows for a slow run.
    QVERIFY(qAbs(clock.currentUtc().msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
}

// A moved clock runs on from the moment it was given, each move is announced, and an invalid
// time returns it to the machine's time.
void TstKcOs::clockMovedForTestRunsOn()
{
    KcSystemClock clock;
    QSignalSpy jumps(&clock, &KcSystemClock::signalClockJumped);
    const QDateTime moment = QDateTime::fromString(QStringLiteral("2026-03-10T10:04:59.500Z"), Qt::ISODateWithMs);
    clock.setTestTime(moment);
    QCOMPARE(jumps.count(), 1);
    QThread::msleep(20);
    const qint64 ranOn = moment.msecsTo(clock.currentUtc());
    // At least the 20 ms slept must have passed, which a clock frozen at the given moment would
    // fail. The upper limit is wide for busy machines.
    QVERIFY2(ranOn >= 20 && ranOn < 60000, qPrintable(QString::number(ranOn)));
    // The test time belongs to the one object it was set on; the shared instance keeps the
    // machine's time.
    QVERIFY(qAbs(KcSystemClock::instance()->currentUtc().msecsTo(QDateTime::currentDateTimeUtc())) < 60000);

    clock.setTestTime(QDateTime());
    // Going back to the machine's time is a jump as well and is announced like one.
    QCOMPARE(jumps.count(), 2);
    QVERIFY(qAbs(clock.currentUtc().msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
}

// The rejected rows mostly start from a valid arrival and spoil one thing, so that a failure
// points to the rule that was broken.
void TstKcOs::usbUevent_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("name"); // empty: no event
    QTest::addColumn<int>("state");

    const QByteArray path = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    QTest::newRow("arrival") << usbDeviceUevent("add", path) << QString(path) << 1;
    QTest::newRow("removal") << usbDeviceUevent("remove", path) << QString(path) << 8;
    // chopped(1) takes the final zero byte away. The last field has to be accepted without it.
    QTest::newRow("last field without its zero") << usbDeviceUevent("add", path).chopped(1) << QString(path) << 1;
    QTest::newRow("bind") << usbDeviceUevent("bind", path) << QString() << 0;
    QTest::newRow("change") << usbDeviceUevent("change", path) << QString() << 0;
    QTest::newRow("interface") << QByteArray(usbDeviceUevent("add", path)).replace("DEVTYPE=usb_device", "DEVTYPE=usb_interface")
                               << QString() << 0;
    QTest::newRow("no device type") << QByteArray(usbDeviceUevent("add", path)).replace("DEVTYPE=usb_device", "PHYS=x")
                                    << QString() << 0;
    QTest::newRow("other subsystem") << QByteArray(usbDeviceUevent("add", path)).replace("SUBSYSTEM=usb", "SUBSYSTEM=block")
                                     << QString() << 0;
    // The value has to match as a whole: "usbmisc" begins with "usb" but is another subsystem.
    QTest::newRow("subsystem prefix only") << QByteArray(usbDeviceUevent("add", path)).replace("SUBSYSTEM=usb", "SUBSYSTEM=usbmisc")
                                           << QString() << 0;
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 7 letters, the zero and 4 more bytes make 12. The kernel's header is cut off behind it.
    QTest::newRow("from udev") << QByteArray("libudev\0\xfe\xed\xca\xfe", 12) + usbDeviceUevent("add", path).mid(path.size() + 5)
                               << QString() << 0;
    QTest::newRow("empty") << QByteArray() << QString() << 0;
    QTest::newRow("no header") << usbDeviceUevent("add", path).mid(path.size() + 5) << QString() << 0;
    // Removes the path from the header only. The DEVPATH field still has it, but must not fill in
    // for the header.
    QTest::newRow("header without path") << QByteArray(usbDeviceUevent("add", path)).replace(0, path.size() + 4, "add@")
                                         << QString() << 0;
    // The header now says "remove" while the ACTION field still says "add"; a message that
    // contradicts itself gives no event.
    QTest::newRow("header disagrees") << QByteArray(usbDeviceUevent("add", path)).replace(0, 3, "remove")
                                      << QString() << 0;
    QTest::newRow("no device path") << uevent("add@" + path, {"ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_device"})
                                    << QString() << 0;
    // The padding alone is 8192 bytes, so the whole message is longer than that, though its fields
    // are valid.
    QTest::newRow("oversized") << usbDeviceUevent("add", path) + "PAD=" + QByteArray(8192, 'x') + '\0'
                               << QString() << 0;
}

// Fed messages: one event per whole USB device arriving or leaving, named by its device path.
void TstKcOs::usbUevent()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, name);
    QFETCH(int, state);

    // Not started, so no socket is open and devices plugged into the machine cannot disturb the
    // counts.
    KcUsbDeviceWatcher watcher;
    QSignalSpy spy(&watcher, &KcUsbDeviceWatcher::deviceChanged);
    watcher.feedUevent(message);
    if (name.isEmpty()) {
        // feedUevent() emits before it returns, so a count of 0 here is final and needs no
        // waiting.
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), name);
    QCOMPARE(spy.at(0).at(1).toInt(), state);
}

// The watcher reads the kernel's uevent group; a message another process sends to that group
// (only a privileged one may) is not the kernel's and changes nothing.
void TstKcOs::usbWatcherTakesOnlyTheKernelsMessages()
{
    KcUsbDeviceWatcher watcher;
    QVERIFY(watcher.start());
    // Starting a watcher that already runs has to succeed as well.
    QVERIFY(watcher.start());
    QSignalSpy spy(&watcher, &KcUsbDeviceWatcher::deviceChanged);

    const int sender = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    QVERIFY(sender >= 0);
    sockaddr_nl group{};
    group.nl_family = AF_NETLINK;
    // The field is a bit mask of groups, and the lowest bit is the group on which the kernel sends
    // its uevents.
    group.nl_groups = 1;
    // Has the same form as the accepted arrival in the table above, so its content gives no ground
    // to drop it. What is left to tell it apart is the sender.
    const QByteArray forged = usbDeviceUevent("add", "/devices/kc-test/not-a-device");
    const ssize_t sent = ::sendto(sender, forged.constData(), size_t(forged.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&group), sizeof(group));
    // Saved at once, because close() may overwrite errno before the skip message is built.
    const int error = errno;
    ::close(sender);
    // An ordinary user may not send to this group. The test then has nothing to check and is
    // skipped instead of failing.
    if (sent < 0)
        QSKIP(qPrintable(QStringLiteral("this process may not send to the uevent group: %1").arg(strerror(error))));
    // The forged arrival is in the watcher's socket now; had it been taken, the event would follow.
    QVERIFY(!spy.wait(500));
}

QTEST_MAIN(TstKcOs)
#include "tst_kcos.moc"
