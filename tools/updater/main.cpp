/*
 * Records the start's arguments, then exits with 0 at once or after the asked stay; a failed
 * record exits with 1.
 */
#include "kcupdaterstandin.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (!KcUpdaterStandIn::record(arguments))
        return 1;
    const int stay = KcUpdaterStandIn::stayMs(arguments);
    if (stay == 0)
        return 0;
    QTimer::singleShot(stay, &app, &QCoreApplication::quit);
    return app.exec();
}
