#pragma once

#include <QGenericPlugin>

// Loads the classroom program's probe: QT_QPA_GENERIC_PLUGINS=kcclassprobe with QT_PLUGIN_PATH
// naming the folder above "generic", and KC_TEST_PROBE naming the artifacts folder.
class KcClassProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "kcclassprobe.json")
public:
    QObject* create(const QString& key, const QString& specification) override;
};
