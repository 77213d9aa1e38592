#include "kcclassroomservices.h"
#include "kcinstalledprogram.h"
#include "kcloginmanager.h"
#include "kcmosquitto.h"
#include "kctestroots.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const char kStoredUid[] = "200101";
// Modified Julian Day of 1970-01-01.
constexpr qint64 kMjdOfUnixEpoch = 40587;
// How far a served or set time may lie from this process's clock: only the test's own run time.
constexpr qint64 kSameMomentMs = 60000;

// Everything the Daytime service sends on one connection, read until it closes.
QByteArray daytimeReply(quint16 port, bool* closed)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QByteArray received;
    *closed = false;
    if (!socket.waitForConnected(10000))
        return received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        received += socket.readAll();
    received += socket.readAll();
    *closed = socket.state() == QAbstractSocket::UnconnectedState;
    return received;
}

} // namespace

// The clock sync's pieces beyond the program: the back-end stand-in's Daytime service, the
// loopback Daytime address every test gets, and the classroom program setting its clock from the
// stand-in when its home screen opens.
class TstClockSyncE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void servicesAnswerTheUsualLine();
    void testRootsGiveALoopbackDaytimeAddress();
    void installedProgramGetsALoopbackDaytimeAddress_data();
    void installedProgramGetsALoopbackDaytimeAddress();
    void homeScreenSetsTheClockFromTheServices();

private:
    QString appFolder() const { return m_roots.path() + "/app"; }
    QString logFolder() const { return m_roots.dataRoot() + "/VaClass/VaronClass/Log"; }

    KcTestRoots m_roots;
    KcMosquitto m_broker;
    std::unique_ptr<KcClassroomServices> m_services;
    std::unique_ptr<QProcess> m_program;
};

void TstClockSyncE2e::initTestCase()
{
    QVERIFY(m_roots.isValid());
    // The home screen's course page is a web view, which needs a display: the test command's.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs on the display of the test command (xvfb-run)");
    m_services = std::make_unique<KcClassroomServices>();
    m_services->setExtraArguments({"--daytime-port", "0"});
    QVERIFY2(m_services->start(), qPrintable(m_services->errorString()));
    QVERIFY(m_services->daytimePort() > 0);
}

void TstClockSyncE2e::cleanupTestCase()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
}

// "\n61391 26-12-17 07:38:37 00 0 0 0.0 UTC(KC) *\n": day number, date, time; then closed. Each
// connection gets its own answer.
void TstClockSyncE2e::servicesAnswerTheUsualLine()
{
    for (int connection = 0; connection < 2; ++connection) {
        bool closed = false;
        const QByteArray reply = daytimeReply(m_services->daytimePort(), &closed);
        QVERIFY2(closed, reply.constData());
        QVERIFY2(reply.endsWith('\n') && reply.size() < 1024, reply.constData());
        const QList<QByteArray> fields = reply.trimmed().split(' ');
        QVERIFY2(fields.size() >= 3, reply.constData());
        const QDate date = QDate::fromString(QString::fromLatin1(fields.at(1)), QStringLiteral("yy-MM-dd")).addYears(100);
        const QTime time = QTime::fromString(QString::fromLatin1(fields.at(2)), QStringLiteral("hh:mm:ss"));
        QVERIFY2(date.isValid() && time.isValid(), reply.constData());
        QCOMPARE(fields.at(0).toLongLong(), kMjdOfUnixEpoch + QDate(1970, 1, 1).daysTo(date));
        const QDateTime served(date, time, Qt::UTC);
        QVERIFY2(qAbs(served.msecsTo(QDateTime::currentDateTimeUtc())) < kSameMomentMs, reply.constData());
    }
}

// In this process the clock sync asks a loopback port of the roots; the roots' end gives back
// what was there before.
void TstClockSyncE2e::testRootsGiveALoopbackDaytimeAddress()
{
    QCOMPARE(QCoreApplication::instance()->property("daytimeHost"), QVariant(QStringLiteral("127.0.0.1")));
    QCOMPARE(QCoreApplication::instance()->property("daytimePort"), QVariant(int(m_roots.daytimePort())));
    QVERIFY(m_roots.daytimePort() > 0);
    {
        KcTestRoots inner;
        QCOMPARE(QCoreApplication::instance()->property("daytimePort"), QVariant(int(inner.daytimePort())));
    }
    QCOMPARE(QCoreApplication::instance()->property("daytimeHost"), QVariant(QStringLiteral("127.0.0.1")));
    QCOMPARE(QCoreApplication::instance()->property("daytimePort"), QVariant(int(m_roots.daytimePort())));
}

void TstClockSyncE2e::installedProgramGetsALoopbackDaytimeAddress_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("host"); // "": a loopback port of the installation's own

    QTest::newRow("no deployment section") << QByteArray("[Log]\nLevel=Debug\n\n[userAction]\nNeedAction=0\n") << QString();
    QTest::newRow("no line end") << QByteArray("[userAction]\nNeedAction=0") << QString();
    QTest::newRow("deployment first") << QByteArray("[deployment]\nimBrokerPort=1884\n\n[userAction]\nNeedAction=0\n")
                                      << QString();
    QTest::newRow("deployment last") << QByteArray("[userAction]\nNeedAction=0\n\n[deployment]\nimBrokerPort=1884\n")
                                     << QString();
    QTest::newRow("its own server") << QByteArray("[userAction]\nNeedAction=0\n\n[deployment]\nimBrokerPort=1884\n"
                                                  "daytimeHost=10.9.8.7\ndaytimePort=1313\n")
                                    << "10.9.8.7";
}

// A program installed for a test never asks a public Daytime server; what the test wrote stays.
void TstClockSyncE2e::installedProgramGetsALoopbackDaytimeAddress()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, host);

    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    QVERIFY2(kcInstallProgram(program, dir.filePath("app"), ini, &error), qPrintable(error));

    QSettings installed(dir.filePath("app/version.ini"), QSettings::IniFormat);
    QCOMPARE(installed.value("userAction/NeedAction").toString(), QStringLiteral("0"));
    if (ini.contains("imBrokerPort"))
        QCOMPARE(installed.value("deployment/imBrokerPort").toString(), QStringLiteral("1884"));
    if (!host.isEmpty()) {
        QCOMPARE(kcReadFile(dir.filePath("app/version.ini")), ini);
        return;
    }
    QCOMPARE(installed.value("deployment/daytimeHost").toString(), QStringLiteral("127.0.0.1"));
    const int port = installed.value("deployment/daytimePort").toInt();
    QVERIFY(port > 0 && port <= 65535);
}

// The home screen syncs the clock once it opens: the program, with the clock file of the roots,
// writes the stand-in's time there.
void TstClockSyncE2e::homeScreenSetsTheClockFromTheServices()
{
    // Signed in on an earlier run, the program opens its home screen after the IM login.
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    QString error;
    QVERIFY2(kcInstallProgram(KC_VARONCLASS, appFolder(), "[Log]\nNeedLog=1\nLevel=Debug\n\n[versionInformation]\nversion=1.0.0\nprojectName=PlexRoom\nssHost="
              + m_services->baseUrl().toUtf8() + "\n\n[userAction]\nNeedAction=0\n\n[deployment]\nimBrokerHost="
              + m_broker.host().toUtf8() + "\nimBrokerPort=" + QByteArray::number(m_broker.port())
              + "\ndaytimeHost=127.0.0.1\ndaytimePort=" + QByteArray::number(m_services->daytimePort())
              // A sanitized program on a loaded machine may answer late; the service is local.
              + "\ndaytimeTimeoutMs=20000\n", &error),
             qPrintable(error));
    QFile relay(m_roots.path() + "/wbrelay.ini");
    QVERIFY(relay.open(QIODevice::WriteOnly));
    relay.write("[wbrelay]\nserviceUrl=" + m_services->baseUrl().toUtf8() + "\nbrokerHost=127.0.0.1\nbrokerPort="
                + QByteArray::number(kcFreeLoopbackPort()) + "\nstoreFolder=" + m_roots.path().toUtf8() + "\n");
    relay.close();
    qputenv("KC_WBRELAY_INI", (m_roots.path() + "/wbrelay.ini").toUtf8());
    KcLoginManager login;
    login.setValue("uid", kStoredUid);
    QFile::remove(m_roots.clockFile());

    m_program = std::make_unique<QProcess>();
    m_program->setProgram(appFolder() + "/VaronClass");
    m_program->setWorkingDirectory(m_roots.path());
    m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program->start();
    QVERIFY(m_program->waitForStarted(10000));

    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(m_roots.clockFile()), kcReadLogs(logFolder()).right(4000).constData(), 60000);
    const QByteArray written = kcReadFile(m_roots.clockFile());
    const QDateTime set = QDateTime::fromString(QString::fromLatin1(written.trimmed()), Qt::ISODateWithMs);
    QVERIFY2(set.isValid() && written.endsWith('\n'), written.constData());
    QVERIFY2(qAbs(set.msecsTo(QDateTime::currentDateTimeUtc())) < kSameMomentMs, written.constData());

    ::kill(pid_t(m_program->processId()), SIGTERM);
    QVERIFY(m_program->waitForFinished(15000));
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
}

QTEST_GUILESS_MAIN(TstClockSyncE2e)

#include "tst_clocksync_e2e.moc"
