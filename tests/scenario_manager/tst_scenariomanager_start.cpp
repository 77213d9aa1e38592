#include "kcloginmanager.h"
#include "kctestroots.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const char kHomeShown[] = "home scenario: window shown";
const char kStart[] = "scenario manager: startScenario";
const char kServicesCreated[] = "scenario manager: classroom services created";
const char kHomeCreated[] = "scenario manager: created scenario ID_SCENARIO_MAIN";

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The classroom program, signed in from an earlier run, opens the home screen with the start JSON
// once its event loop runs.
class TstScenarioManagerStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void signedInStartOpensHome();

private:
    QString appFolder() const { return m_roots.path() + "/app"; }
    QString logFolder() const { return m_roots.dataRoot() + "/VaClass/VaronClass/Log"; }
    QByteArray allLogs() const;

    KcTestRoots m_roots;
    std::unique_ptr<QProcess> m_program;
};

void TstScenarioManagerStart::initTestCase()
{
    QVERIFY(m_roots.isValid());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QVERIFY(QDir().mkpath(appFolder()));
    // A copy of the program, so that it reads the version.ini beside it and not the shared one.
    QVERIFY(QFile::copy(KC_VARONCLASS, appFolder() + "/VaronClass"));
    QVERIFY(QFile::setPermissions(appFolder() + "/VaronClass",
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString environment = QString(KC_BIN_DIR) + "/Environment";
    if (QFileInfo(environment).isDir())
        QVERIFY(QFile::link(environment, appFolder() + "/Environment"));

    // Nothing listens on these ports: the program runs offline.
    const QByteArray backEnd = "http://127.0.0.1:" + QByteArray::number(kcFreeLoopbackPort());
    QFile ini(appFolder() + "/version.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Log]\nNeedLog=1\nLevel=Debug\n\n[versionInformation]\nversion=1.0.0\nprojectName=PlexRoom\nssHost="
              + backEnd + "\n\n[userAction]\nNeedAction=0\n");
    ini.close();
    QFile relay(m_roots.path() + "/wbrelay.ini");
    QVERIFY(relay.open(QIODevice::WriteOnly));
    relay.write("[wbrelay]\nserviceUrl=" + backEnd + "\nbrokerHost=127.0.0.1\nbrokerPort="
                + QByteArray::number(kcFreeLoopbackPort()) + "\nstoreFolder=" + m_roots.path().toUtf8() + "\n");
    relay.close();
    qputenv("KC_WBRELAY_INI", (m_roots.path() + "/wbrelay.ini").toUtf8());

    // Signed in on an earlier run: the program skips the sign-in chain.
    KcLoginManager login;
    login.setValue("uid", "200101");
    QCOMPARE(login.getValue("uid"), QString("200101"));
}

void TstScenarioManagerStart::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
}

QByteArray TstScenarioManagerStart::allLogs() const
{
    QByteArray logs;
    const QStringList files = QDir(logFolder()).entryList({"log_*.txt"}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        logs += readFile(logFolder() + '/' + file);
    return logs;
}

void TstScenarioManagerStart::signedInStartOpensHome()
{
    m_program = std::make_unique<QProcess>();
    m_program->setProgram(appFolder() + "/VaronClass");
    m_program->setWorkingDirectory(m_roots.path());
    m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program->start();
    QVERIFY(m_program->waitForStarted(10000));

    QTRY_VERIFY2_WITH_TIMEOUT(allLogs().contains(kHomeShown), allLogs().constData(), 30000);
    const QByteArray logs = allLogs();
    QCOMPARE(m_program->state(), QProcess::Running);

    // Services first, then the start JSON with its empty property, then the home screen, made once.
    const int created = logs.indexOf(kServicesCreated);
    const int start = logs.indexOf(kStart);
    const int home = logs.indexOf(kHomeCreated);
    QVERIFY2(created >= 0 && start > created && home > start && logs.indexOf(kHomeShown) > home, logs.constData());
    const QByteArray startLine = logs.mid(start, logs.indexOf('\n', start) - start);
    QVERIFY2(startLine.contains("\"scenario\":\"ID_SCENARIO_MAIN\""), startLine.constData());
    QVERIFY2(startLine.contains("\"property\":{}"), startLine.constData());
    QCOMPARE(logs.count(kStart), 1);
    QCOMPARE(logs.count(kHomeCreated), 1);

    ::kill(pid_t(m_program->processId()), SIGTERM);
    QVERIFY(m_program->waitForFinished(15000));
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstScenarioManagerStart)

#include "tst_scenariomanager_start.moc"
