#include "kcclassroomservices.h"
#include "kcinstalledprogram.h"
#include "kcloginmanager.h"
#include "kcmosquitto.h"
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
const char kImLoggedIn[] = "------ IMLogin Success!";
const char kStoredUid[] = "200101";

} // namespace

// The classroom program, signed in from an earlier run, signs that classroom in to the IM service
// and then opens the home screen with the start JSON.
class TstScenarioManagerStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void signedInStartLogsInToImThenOpensHome();

private:
    QString appFolder() const { return m_roots.path() + "/app"; }
    QString logFolder() const { return m_roots.dataRoot() + "/VaClass/VaronClass/Log"; }
    QByteArray allLogs() const;

    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    std::unique_ptr<QProcess> m_program;
};

void TstScenarioManagerStart::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // The home screen's course page is a web view, which needs a display: the test command's.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the display of the test command (xvfb-run)");

    // The back end and the IM broker on loopback; the relay's broker is nowhere (no lesson here).
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_services = std::make_unique<KcClassroomServices>();
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
    const QByteArray backEnd = m_services->baseUrl().toUtf8();
    // A copy of the program, so that it reads this version.ini and not the build's.
    QString error;
    QVERIFY2(kcInstallProgram(KC_VARONCLASS, appFolder(), "[Log]\nNeedLog=1\nLevel=Debug\n\n[versionInformation]\nversion=1.0.0\nprojectName=PlexRoom\nssHost="
              + backEnd + "\n\n[userAction]\nNeedAction=0\n\n[deployment]\nimBrokerHost=" + m_broker.host().toUtf8()
              + "\nimBrokerPort=" + QByteArray::number(m_broker.port()) + "\n", &error),
             qPrintable(error));
    QFile relay(m_roots.path() + "/wbrelay.ini");
    QVERIFY(relay.open(QIODevice::WriteOnly));
    relay.write("[wbrelay]\nserviceUrl=" + backEnd + "\nbrokerHost=127.0.0.1\nbrokerPort="
                + QByteArray::number(kcFreeLoopbackPort()) + "\nstoreFolder=" + m_roots.path().toUtf8() + "\n");
    relay.close();
    qputenv("KC_WBRELAY_INI", (m_roots.path() + "/wbrelay.ini").toUtf8());

    // Signed in on an earlier run: no device id, no login window.
    KcLoginManager login;
    login.setValue("uid", kStoredUid);
    QCOMPARE(login.getValue("uid"), QString(kStoredUid));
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
    return kcReadLogs(logFolder());
}

void TstScenarioManagerStart::signedInStartLogsInToImThenOpensHome()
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

    // Services first, then the IM login, then the start JSON with its empty property, then the home
    // screen, made once.
    const int created = logs.indexOf(kServicesCreated);
    const int imLogin = logs.indexOf(kImLoggedIn);
    const int start = logs.indexOf(kStart);
    const int home = logs.indexOf(kHomeCreated);
    QVERIFY2(created >= 0 && imLogin > created && start > imLogin && home > start && logs.indexOf(kHomeShown) > home,
             logs.constData());
    // The broker took the stored classroom as its user; the back end signed it, knowing no device id.
    QVERIFY2(m_broker.output().contains(QStringLiteral("u'%1'").arg(kStoredUid)), qPrintable(m_broker.output()));
    QStringList paths;
    for (const QJsonObject& request : m_services->receivedRequests())
        paths << request.value("path").toString();
    QVERIFY2(paths.filter("getsign").size() == 1 && paths.filter("equipinfo").isEmpty(), qPrintable(paths.join(", ")));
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
