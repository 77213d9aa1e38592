#pragma once

#include "ikcframepluginscontroller.h"

#include <QObject>

class KcFoundationPlugin;
class KcStrokesPlugin;

// Holds the frame's built-in plug-ins, picked by the base names of the paths it is given, and
// makes the tool modules and items they provide.
class KcFramePluginsController : public QObject, public IKcFramePluginsController
{
    Q_OBJECT

public:
    explicit KcFramePluginsController(QObject* parent);

    void loadPlugins(QStringList paths) override;
    IKcPlugin* getPlugin(const QString& name) override;
    IKcModule* createModule(const QString& moduleId) override;
    void createItem(const QString& type, QJsonObject params, IKcCanvasItem*& item) override;

private:
    KcFoundationPlugin* m_foundation = nullptr;
    KcStrokesPlugin* m_strokes = nullptr;
};
