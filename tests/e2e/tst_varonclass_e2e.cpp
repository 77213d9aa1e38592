#include "kcinstalledprogram.h"
#include "kctestroots.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const char kLoopStarted[] = "VaronClass: event loop started";

} // namespace

// What a second start logs when the running instance did not take its parameters.
const char kHandOverFailed[] = "did not take this start's parameters";

// The classroom program as it is installed: its own folder with version.ini and Environment,
// every root it touches moved into a temporary folder.

class TstVaronClassE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartReachesItsEventLoop();
    void secondStartHandsOverAndEnds();
    void terminationEndsCleanlyAndFreesTheInstance();

private:
    QString appFolder() const { return m_roots.path() + "/app"; }
    QString logFolder() const { return m_roots.dataRoot() + "/VaClass/VaronClass/Log"; }
    QByteArray allLogs() const;
    std::unique_ptr<QProcess> start(const QStringList& arguments = {});
    bool waitForLoops(int count);

    KcTestRoots m_roots;
    std::unique_ptr<QProcess> m_first;
};

void TstVaronClassE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A copy of the program, so that it reads this version.ini and not the build's.
    QString error;
    QVERIFY2(kcInstallProgram(KC_VARONCLASS, appFolder(), "[Log]\nNeedLog=1\nLevel=Debug\n\n"
              "[versionInformation]\nversion=1.0.0\nprojectName=PlexRoom\nssHost=http://127.0.0.1:"
              + QByteArray::number(kcFreeLoopbackPort()) + "\n\n[userAction]\nNeedAction=0\n", &error),
             qPrintable(error));
}

void TstVaronClassE2e::cleanupTestCase()
{
    if (m_first && m_first->state() != QProcess::NotRunning) {
        m_first->kill();
        m_first->waitForFinished(5000);
    }
}

QByteArray TstVaronClassE2e::allLogs() const
{
    return kcReadLogs(logFolder());
}

std::unique_ptr<QProcess> TstVaronClassE2e::start(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(appFolder() + "/VaronClass");
    process->setArguments(arguments);
    process->setWorkingDirectory(m_roots.path());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    return process;
}

bool TstVaronClassE2e::waitForLoops(int count)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (allLogs().count(kLoopStarted) >= count)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TstVaronClassE2e::firstStartReachesItsEventLoop()
{
    m_first = start();
    QVERIFY(m_first->waitForStarted(10000));
    QVERIFY2(waitForLoops(1), allLogs().constData());
    QCOMPARE(m_first->state(), QProcess::Running);

    // Its settings file lies under the data root, with every setting.
    const QByteArray settings = kcReadFile(m_roots.dataRoot() + "/VaronClassDeviceInfo/config/VaronClass.xml");
    QCOMPARE(settings.count("<item name="), 16);

    // Never signed in and no enrolled device: the program waits in its sign-in chain
    // (the signed-in start is covered by the scenario manager's start test).
    QVERIFY(!allLogs().contains("startScenario"));
}

void TstVaronClassE2e::secondStartHandsOverAndEnds()
{
    QVERIFY(m_first && m_first->state() == QProcess::Running);
    auto second = start({"a|1&b|2"});
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Handed over, not given up after the message time-out.
    QVERIFY2(!allLogs().contains(kHandOverFailed), allLogs().constData());
    QCOMPARE(allLogs().count(kLoopStarted), 1);
    QCOMPARE(m_first->state(), QProcess::Running);
}

void TstVaronClassE2e::terminationEndsCleanlyAndFreesTheInstance()
{
    QVERIFY(m_first && m_first->state() == QProcess::Running);
    ::kill(pid_t(m_first->processId()), SIGTERM);
    QVERIFY(m_first->waitForFinished(15000));
    QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_first->exitCode(), 0);
    QVERIFY(allLogs().contains("VaronClass: event loop ended with 0"));
    // The single-instance socket and segment went with it.
    QCOMPARE(QDir(m_roots.runtimeDir()).entryList({"qtsingleapp-*"}, QDir::AllEntries | QDir::System), QStringList());

    // So the next start is a first start again.
    m_first = start();
    QVERIFY2(waitForLoops(2), allLogs().constData());
    ::kill(pid_t(m_first->processId()), SIGTERM);
    QVERIFY(m_first->waitForFinished(15000));
    QCOMPARE(m_first->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstVaronClassE2e)

#include "tst_varonclass_e2e.moc"
