#include "kcclassroomservices.h"
#include "kcinstalledprogram.h"
#include "kcmosquitto.h"
#include "kctestroots.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrlQuery>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// The demo's speaker classroom: enrolled under a device id that is not its uid.
const char kDeviceId[] = "7315940263";
const char kUid[] = "200101";
// The whiteboard relay's own broker account, from its settings file.
const char kRelayUser[] = "wb_relay";
const char kRelayPassword[] = "relay-5c2e9a71";
const char kServicesUser[] = "classroom-services";
const char kServicesPassword[] = "services-81d04f3b";
const char kProjectName[] = "VaronClass";

const char kHomeShown[] = "home scenario: window shown";
const char kImLoggedIn[] = "------ IMLogin Success!";

} // namespace

// The classroom program as it is installed, with an enrolled device: from "deviceInfo.ini"
// through the device information, the IM signature and the IM login on a real broker to the
// home screen. Afterwards no log of the program holds a secret of that sign-in.
class TstSignInE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void enrolledDeviceReachesHome();
    void logsHoldNoSecret_data();
    void logsHoldNoSecret();

private:
    QString appFolder() const { return m_roots.path() + "/app"; }
    QString logFolder() const { return m_roots.dataRoot() + "/VaClass/VaronClass/Log"; }
    QString imLogFolder() const { return m_roots.dataRoot() + "/VaClass/VaronClass/userInfo/imLog"; }
    QByteArray programLogs() const;
    QString outputFile() const { return m_roots.path() + "/program-output.txt"; }
    QString imSignature();

    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    std::unique_ptr<QProcess> m_program;
};

void TstSignInE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // The home screen's course page is a web view, which needs a display: the test command's.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the display of the test command (xvfb-run)");
    // The shipped broker: the program's IM login is accepted only with the signature the back end
    // issued, which the back end enters into the broker's password file.
    m_broker.useShippedConfig();
    m_broker.setUsers({{QString::fromLatin1(kRelayUser), QString::fromLatin1(kRelayPassword)},
                       {QString::fromLatin1(kServicesUser), QString::fromLatin1(kServicesPassword)}});
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    m_services = std::make_unique<KcClassroomServices>();
    m_services->useBroker(m_broker, QString::fromLatin1(kServicesUser), QString::fromLatin1(kServicesPassword));
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));

    // The back end and the IM broker as deployment settings; every kind of log line is written.
    // A copy of the program, so that it reads this version.ini and not the build's.
    QString error;
    QVERIFY2(kcInstallProgram(KC_VARONCLASS, appFolder(), "[Log]\nNeedLog=1\nLevel=Info\n\n[versionInformation]\nversion=1.0.0\nprojectName="
              + QByteArray(kProjectName) + "\nssHost=" + m_services->baseUrl().toUtf8()
              + "\n\n[userAction]\nNeedAction=0\n\n[deployment]\nimBrokerHost=" + m_broker.host().toUtf8()
              + "\nimBrokerPort=" + QByteArray::number(m_broker.port()) + "\n", &error),
             qPrintable(error));
    QFile relay(m_roots.path() + "/wbrelay.ini");
    QVERIFY(relay.open(QIODevice::WriteOnly));
    relay.write("[wbrelay]\nserviceUrl=" + m_services->baseUrl().toUtf8() + "\nbrokerHost=" + m_broker.host().toUtf8()
                + "\nbrokerPort=" + QByteArray::number(m_broker.port()) + "\nbrokerUser=" + kRelayUser
                + "\nbrokerPassword=" + kRelayPassword + "\nstoreFolder=" + m_roots.path().toUtf8() + "\n");
    relay.close();
    QVERIFY(relay.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    qputenv("KC_WBRELAY_INI", (m_roots.path() + "/wbrelay.ini").toUtf8());

    // The enrolment of an earlier day, as the enrolment page writes it.
    const QString deviceFolder = m_roots.dataRoot() + "/VaronClassDeviceInfo";
    QVERIFY(QDir().mkpath(deviceFolder));
    QFile deviceInfo(deviceFolder + "/deviceInfo.ini");
    QVERIFY(deviceInfo.open(QIODevice::WriteOnly));
    deviceInfo.write("[deviceInfo]\ndeviceId=" + QByteArray(kDeviceId) + "\nmanagerPalt=VaronClass Demo Platform\n");
    deviceInfo.close();
}

void TstSignInE2e::cleanupTestCase()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
}

QByteArray TstSignInE2e::programLogs() const
{
    return kcReadLogs(logFolder());
}

// The signature the back end issues for the classroom (the same for every request of one run).
QString TstSignInE2e::imSignature()
{
    QUrl url(m_services->baseUrl() + "/api/im/getsign");
    url.setQuery(QUrlQuery{{"uid", kUid}, {"postfix", kProjectName}, {"user_status", "2"}});
    QNetworkAccessManager http;
    QNetworkReply* reply = http.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(10000);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value("data").toObject().value("imsign").toString();
}

void TstSignInE2e::enrolledDeviceReachesHome()
{
    m_program = std::make_unique<QProcess>();
    m_program->setProgram(appFolder() + "/VaronClass");
    m_program->setWorkingDirectory(m_roots.path());
    m_program->setStandardOutputFile(outputFile());
    m_program->setStandardErrorFile(outputFile(), QIODevice::Append);
    m_program->start();
    QVERIFY(m_program->waitForStarted(10000));

    QTRY_VERIFY2_WITH_TIMEOUT(programLogs().contains(kHomeShown), programLogs().constData(), 40000);
    QCOMPARE(m_program->state(), QProcess::Running);

    // The device was asked for by its device id, then the classroom's signature by its uid.
    QStringList paths;
    QString askedDevice;
    QString signedUid;
    for (const QJsonObject& request : m_services->receivedRequests()) {
        const QString path = request.value("path").toString();
        paths << path;
        if (path.endsWith("api/equipment/equipinfo"))
            askedDevice = request.value("params").toObject().value("e_code").toString();
        if (path.endsWith("api/im/getsign"))
            signedUid = request.value("params").toObject().value("uid").toString();
    }
    QCOMPARE(askedDevice, QString(kDeviceId));
    QCOMPARE(signedUid, QString(kUid));

    // The broker took the classroom as its user before home opened.
    const QByteArray logs = programLogs();
    QVERIFY2(logs.indexOf(kImLoggedIn) >= 0 && logs.indexOf(kImLoggedIn) < logs.indexOf(kHomeShown), logs.constData());
    QVERIFY2(m_broker.output().contains(QStringLiteral("u'%1'").arg(kUid)), qPrintable(m_broker.output()));

    ::kill(pid_t(m_program->processId()), SIGTERM);
    QVERIFY(m_program->waitForFinished(15000));
    QCOMPARE(m_program->exitCode(), 0);
}

void TstSignInE2e::logsHoldNoSecret_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("device id") << "device id";
    QTest::newRow("IM signature") << "IM signature";
    QTest::newRow("relay password") << "relay password";
}

void TstSignInE2e::logsHoldNoSecret()
{
    QFETCH(QString, what);
    QVERIFY2(programLogs().contains(kHomeShown), "the program did not sign in");
    QByteArray secret;
    if (what == "device id")
        secret = kDeviceId;
    else if (what == "IM signature")
        secret = imSignature().toUtf8();
    else
        secret = kRelayPassword;
    QVERIFY(!secret.isEmpty());
    // As it is, and as it would stand in a logged address.
    const QList<QByteArray> forms{secret, QUrl::toPercentEncoding(QString::fromUtf8(secret))};
    const auto holds = [&forms](const QByteArray& text) {
        for (const QByteArray& form : forms) {
            if (text.contains(form))
                return true;
        }
        return false;
    };

    // Both log folders, with something in each, and what the program printed.
    int files = 0;
    for (const QString& folder : {logFolder(), imLogFolder()}) {
        int inFolder = 0;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++inFolder;
            QVERIFY2(!holds(kcReadFile(path)), qPrintable(what + " in " + path));
        }
        QVERIFY2(inFolder > 0, qPrintable("no log file in " + folder));
        files += inFolder;
    }
    QVERIFY(files >= 2);
    QVERIFY2(!holds(kcReadFile(outputFile())), qPrintable(what + " in the program's output"));
}

QTEST_GUILESS_MAIN(TstSignInE2e)

#include "tst_signin_e2e.moc"
