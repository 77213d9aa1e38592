#include "kcrawmqttclient.h"
#include "kctestroots.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <csignal>
#include <memory>

// The demo as a new user runs it: tools/run-demo.sh against this build (--no-build) on the display
// the test command gives, with a listener, its broker on the port KC_DEMO_MQTT_PORT names and
// everything it writes in a temporary folder.
namespace {

const char kImLoginSuccess[] = "------ IMLogin Success!";
constexpr int SignInTimeoutMs = 120000;
constexpr int EndTimeoutMs = 30000;
// How long the script must keep running after one of its classrooms ended.
constexpr int StillRunningMs = 3000;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString scriptPath()
{
    return QStringLiteral(KC_SOURCE_DIR "/tools/run-demo.sh");
}

QString buildDir()
{
    return QFileInfo(QStringLiteral(KC_BIN_DIR)).absolutePath();
}

} // namespace

class TstDemoE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void secondsWithoutValueIsAUsageError();
    void bothClassroomsSignInThroughTheDemoBroker();

private:
    QString demoDir() const { return m_roots.path() + "/demo"; }
    QString classroomDir(const QString& name) const { return demoDir() + '/' + name; }
    QByteArray classroomLogs(const QString& name) const;
    // The classroom's VaronClass process, found by the program file it runs from; 0 when none.
    qint64 classroomPid(const QString& name) const;
    // Files under the demo folder that hold text, except the settings files that carry secrets.
    QByteArray demoLogs() const;
    static QByteArray allCommandLines();
    // What a demo that did not end left behind: its output, and each classroom still running with
    // every process of it still running with the kernel wait of each of its threads, and the logs.
    QByteArray whyStillRunning() const;

    KcTestRoots m_roots;
    QProcess m_demo;
};

void TstDemoE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the display of the test command (xvfb-run)");
    QVERIFY(QFileInfo(QStringLiteral(KC_BIN_DIR "/VaronClass")).isExecutable());
}

void TstDemoE2e::cleanup()
{
    // The script ends its broker, back end and classrooms itself when told to stop.
    if (m_demo.state() != QProcess::NotRunning) {
        m_demo.terminate();
        if (!m_demo.waitForFinished(EndTimeoutMs))
            m_demo.kill();
        m_demo.waitForFinished(5000);
    }
}

QByteArray TstDemoE2e::classroomLogs(const QString& name) const
{
    QByteArray logs;
    const QString folder = classroomDir(name) + "/data/VaClass/VaronClass/Log";
    for (const QString& file : QDir(folder).entryList({"log_*.txt"}, QDir::Files, QDir::Name))
        logs += readFile(folder + '/' + file);
    return logs;
}

qint64 TstDemoE2e::classroomPid(const QString& name) const
{
    const QString program = QFileInfo(classroomDir(name) + "/bin/VaronClass").absoluteFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            return pid;
    }
    return 0;
}

QByteArray TstDemoE2e::demoLogs() const
{
    QByteArray text;
    QDirIterator it(demoDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".txt")) || path.endsWith(QLatin1String(".log"))
            || path.endsWith(QLatin1String(".out")) || path.endsWith(QLatin1String(".jsonl")))
            text += readFile(path);
    }
    return text;
}

QByteArray TstDemoE2e::allCommandLines()
{
    QByteArray lines;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        lines += readFile(QStringLiteral("/proc/%1/cmdline").arg(entry)) + '\n';
    return lines;
}

QByteArray TstDemoE2e::whyStillRunning() const
{
    QByteArray text = "run-demo.out:\n" + readFile(m_roots.path() + "/run-demo.out").right(3000);
    // Every process of this demo names its folder on its command line or runs from it.
    const QByteArray folder = demoDir().toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString process = QStringLiteral("/proc/") + entry;
        QByteArray commandLine = readFile(process + "/cmdline");
        commandLine.replace('\0', ' ');
        if (!commandLine.contains(folder) && !QFileInfo(process + "/exe").symLinkTarget().startsWith(demoDir()))
            continue;
        text += "\nstill running: " + entry.toUtf8() + ' ' + commandLine.left(300) + "\n";
        // Threads by name and kernel wait, each kind once with its count.
        QMap<QByteArray, int> threads;
        const QString tasks = process + "/task";
        for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = tasks + '/' + thread;
            ++threads[readFile(path + "/comm").trimmed() + " waits in " + readFile(path + "/wchan")];
        }
        for (auto it = threads.cbegin(); it != threads.cend(); ++it)
            text += "  " + QByteArray::number(it.value()) + " x " + it.key() + '\n';
    }
    for (const QString& name : {QStringLiteral("speaker"), QStringLiteral("listener")})
        text += "\n" + name.toUtf8() + " log:\n" + classroomLogs(name).right(2000);
    text += "\nclassroom-services log:\n" + readFile(demoDir() + "/classroom-services.log").right(1500);
    return text;
}

void TstDemoE2e::secondsWithoutValueIsAUsageError()
{
    QProcess script;
    script.start(QStringLiteral("bash"), {scriptPath(), QStringLiteral("--no-build"), QStringLiteral("--seconds")});
    QVERIFY(script.waitForFinished(10000));
    QCOMPARE(script.exitCode(), 2);
    const QByteArray errors = script.readAllStandardError();
    QVERIFY2(errors.contains("--seconds needs") && errors.contains("Usage:"), errors.constData());
    QVERIFY(!errors.contains("unbound variable"));
}

void TstDemoE2e::bothClassroomsSignInThroughTheDemoBroker()
{
    const quint16 mqttPort = kcFreeLoopbackPort();
    const QByteArray shippedIni = readFile(QStringLiteral(KC_BIN_DIR "/version.ini"));
    QVERIFY(!shippedIni.isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KC_BUILD_DIR", buildDir());
    environment.insert("KC_DEMO_DIR", demoDir());
    // Two ports free now are not always two ports: the same one may come back twice.
    quint16 servicesPort = kcFreeLoopbackPort();
    while (servicesPort == mqttPort)
        servicesPort = kcFreeLoopbackPort();
    environment.insert("KC_DEMO_PORT", QString::number(servicesPort));
    environment.insert("KC_DEMO_MQTT_PORT", QString::number(mqttPort));
    m_demo.setProcessEnvironment(environment);
    m_demo.setProcessChannelMode(QProcess::MergedChannels);
    m_demo.setStandardOutputFile(m_roots.path() + "/run-demo.out");
    m_demo.start(QStringLiteral("bash"), {scriptPath(), "--no-build", "--listener", "--seconds", "600"});
    QVERIFY(m_demo.waitForStarted(10000));

    const auto signedIn = [this](const QString& name) { return classroomLogs(name).contains(kImLoginSuccess); };
    const bool both = QTest::qWaitFor([&] { return signedIn("speaker") && signedIn("listener"); }, SignInTimeoutMs);
    QVERIFY2(both, readFile(m_roots.path() + "/run-demo.out") + readFile(demoDir() + "/broker/mosquitto.log").right(3000));

    // Through the demo's own broker, on the port it was given, which takes no anonymous client.
    const QByteArray brokerLog = readFile(demoDir() + "/broker/mosquitto.log");
    QVERIFY(brokerLog.contains("listen socket on port " + QByteArray::number(mqttPort)));
    QVERIFY(brokerLog.contains("u'200101'") && brokerLog.contains("u'200102'"));
    KcRawMqttClient anonymous(QStringLiteral("127.0.0.1"), mqttPort);
    const int reason = anonymous.connect(QString(), QString());
    QVERIFY2(reason == KcRawMqttClient::NotAuthorized || reason == KcRawMqttClient::BadUserNameOrPassword,
             qPrintable(QString::number(reason)));

    // The demo's back end serves no test controls, and its request record keeps no password.
    {
        QNetworkAccessManager network;
        const auto get = [&](const QString& path) {
            std::unique_ptr<QNetworkReply> reply(
                    network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(servicesPort).arg(path)))));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            if (!reply->isFinished())
                finished.wait(10000);
            return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        };
        for (const QString& control : {QStringLiteral("/_test/requests"), QStringLiteral("/_test/faults"), QStringLiteral("/_test/replies")})
            QCOMPARE(get(control), 404);
        QVERIFY(get(QStringLiteral("/api/user/login?mobile=13800000000&password=kc-secret-word")) > 0);
        const QString record = demoDir() + "/requests.jsonl";
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(record).permissions() & others, QFileDevice::Permissions());
        const QByteArray recorded = readFile(record);
        QVERIFY(recorded.contains("api/user/login"));
        QVERIFY(!recorded.contains("kc-secret-word"));
        QVERIFY(recorded.contains(R"("password":"***")"));
    }

    // Each classroom has its own settings; the build's version.ini is left as it was.
    for (const QString& name : {QStringLiteral("speaker"), QStringLiteral("listener")}) {
        QSettings ini(classroomDir(name) + "/bin/version.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("deployment/imBrokerPort").toInt(), int(mqttPort));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(classroomDir(name) + "/bin/wbrelay.ini").permissions() & others, QFileDevice::Permissions());
    }
    QCOMPARE(readFile(QStringLiteral(KC_BIN_DIR "/version.ini")), shippedIni);

    // The relay's broker password is in its settings file only.
    const QString relayPassword =
        QSettings(classroomDir("speaker") + "/bin/wbrelay.ini", QSettings::IniFormat).value("wbrelay/brokerPassword").toString();
    QVERIFY(relayPassword.size() >= 16);
    QVERIFY(!allCommandLines().contains(relayPassword.toUtf8()));
    QVERIFY(!demoLogs().contains(relayPassword.toUtf8()));

    // The demo runs until every classroom has ended, not only the last one started.
    const qint64 listener = classroomPid("listener");
    const qint64 speaker = classroomPid("speaker");
    QVERIFY(listener > 0 && speaker > 0);
    QCOMPARE(::kill(pid_t(listener), SIGTERM), 0);
    QVERIFY(!m_demo.waitForFinished(StillRunningMs));
    QCOMPARE(::kill(pid_t(speaker), SIGTERM), 0);
    if (!m_demo.waitForFinished(EndTimeoutMs)) {
        qWarning().noquote() << whyStillRunning(); // longer than a failure message holds
        QFAIL("the demo did not end after its last classroom was stopped");
    }
    QCOMPARE(m_demo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_demo.exitCode(), 0);
    // The back end and the broker stopped when asked; none had to be killed.
    const QByteArray output = readFile(m_roots.path() + "/run-demo.out");
    QVERIFY2(!output.contains("did not stop"), output.constData());
}

QTEST_GUILESS_MAIN(TstDemoE2e)

#include "tst_demo_e2e.moc"
