#pragma once

#include <QGenericPlugin>

// Loads the canvas program's probe: QT_QPA_GENERIC_PLUGINS=kccanvasprobe with QT_PLUGIN_PATH
// naming the folder above "generic".
class KcCanvasProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "kccanvasprobe.json")
public:
    QObject* create(const QString& key, const QString& specification) override;
};
