#include "kcloginmanager.h"

#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// Starting a program and its event loop may take seconds on a loaded machine.
constexpr int kStartWaitMs = 15000;
} // namespace

// Ending the program with the exit action, in a process of its own with a real companion-device
// link and the network centre's login settings under the test's temporary roots.
class TstExitAction : public QObject
{
    Q_OBJECT

private slots:
    void exitLogsOutAndDropsLinkFirst();
};

void TstExitAction::exitLogsOutAndDropsLinkFirst()
{
    const QString loginFile = KcLoginManager::settingsFilePath();
    QCOMPARE(QSettings(loginFile, QSettings::IniFormat).value("VaroGlidepadLogOutSelf"), QVariant());
    QTcpServer companion;
    QVERIFY(companion.listen(QHostAddress::LocalHost, 0));

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KC_EXITACTION_HELPER), {QString::number(companion.serverPort())});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(companion.hasPendingConnections(), kStartWaitMs);
    QTcpSocket* link = companion.nextPendingConnection();

    // While the program still runs, after its event loop was told to end: the link is closed.
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains("event loop ended"), kStartWaitMs);
    QTRY_COMPARE(link->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(program.state(), QProcess::Running);

    program.closeWriteChannel();
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QSettings(loginFile, QSettings::IniFormat).value("VaroGlidepadLogOutSelf").toString(), QString("true"));
}

int runTstExitAction(int argc, char** argv)
{
    TstExitAction test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitaction.moc"
