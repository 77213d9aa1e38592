/*
 * Passes the first command-line argument to the hand-over receiver and runs the event loop; exits
 * with 2 without an argument, 1 when start() fails.
 */
#include "kcscreensharestandin.h"

#include <QCoreApplication>
#include <QtDebug>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        qWarning() << "KcScreenShare: no hand-over argument";
        return 2;
    }
    KcScreenShareStandIn standIn(qEnvironmentVariable("KC_SCREENSHARE_RECORD"));
    if (!standIn.start(args.at(1).toLatin1()))
        return 1;
    return app.exec();
}
