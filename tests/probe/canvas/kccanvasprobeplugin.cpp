/*
 * Answers Qt's request for the generic plugin key by starting the probe server and, if it started,
 * adding the canvas commands.
 */
#include "kccanvasprobeplugin.h"

#include "kccanvasprobecommands.h"
#include "kcprobeserver.h"

QObject* KcCanvasProbePlugin::create(const QString& key, const QString& specification)
{
    Q_UNUSED(specification)
    if (key.compare(QLatin1String("kccanvasprobe"), Qt::CaseInsensitive) != 0)
        return nullptr;
    KcProbeServer* server = KcProbeServer::startIfEnabled(nullptr);
    if (server)
        KcCanvasProbeCommands::install(server);
    return server;
}
