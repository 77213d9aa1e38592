// A classroom program that only runs the exit action, for the exit test.
//
//   exitaction_helper <companion port>
//
// Links the companion-device manager to 127.0.0.1:<port>, triggers the exit action from its event
// loop, prints "event loop ended" when the loop returns, then waits for its standard input to
// close before it ends with the loop's exit code (so that the test can tell what happened while
// the process still ran). Exit code 3: the companion device could not be reached.
#include "ikcaction.h"
#include "kcandroiddevmanager.h"
#include "kcscenarioactionsfactory.h"
#include "kctcpsocket.h"
#include "kcwirehub.h"

#include <QApplication>
#include <QHostAddress>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool portOk = false;
    const int port = arguments.value(1).toInt(&portOk);
    if (!portOk || port <= 0 || port > 0xffff) {
        std::fprintf(stderr, "usage: exitaction_helper <companion port>\n");
        return 2;
    }

    KcAndroidDevManager companion;
    companion.setLocalDeviceAddress(QHostAddress::LocalHost, quint16(port));
    companion.connectLocalDevice();
    if (companion.socket()->state() != QAbstractSocket::ConnectedState)
        return 3;

    IKcAction* exitAction = KcScenarioActionsFactory::getSystemExitAction(
        QStringLiteral("ID_SYSTEM_EXIT"), nullptr, KcWirehub::getInst(nullptr), &companion, &app);
    QTimer::singleShot(0, &app, [exitAction] { exitAction->triggerAction(); });
    const int code = app.exec();

    std::puts("event loop ended");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return code;
}
