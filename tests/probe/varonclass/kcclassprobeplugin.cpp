#include "kcclassprobeplugin.h"

#include "kcclassprobecommands.h"
#include "kcprobeserver.h"

QObject* KcClassProbePlugin::create(const QString& key, const QString& specification)
{
    Q_UNUSED(specification)
    if (key.compare(QLatin1String("kcclassprobe"), Qt::CaseInsensitive) != 0)
        return nullptr;
    KcProbeServer* server = KcProbeServer::startIfEnabled(nullptr);
    if (server) {
        KcClassProbeCommands::install(server);
        // The programs this one starts (its canvas program) inherit the environment: they carry
        // the canvas program's probe, not this one.
        qputenv("QT_QPA_GENERIC_PLUGINS", "kccanvasprobe");
    }
    return server;
}
