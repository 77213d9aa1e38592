#include "kcclassprobeplugin.h"

#include "kcclassprobecommands.h"
#include "kcprobeserver.h"

QObject* KcClassProbePlugin::create(const QString& key, const QString& specification)
{
    Q_UNUSED(specification)
    if (key.compare(QLatin1String("kcclassprobe"), Qt::CaseInsensitive) != 0)
        return nullptr;
    KcProbeServer* server = KcProbeServer::startIfEnabled(nullptr);
    if (server)
        KcClassProbeCommands::install(server);
    return server;
}
