#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class IKcCanvasItem;
class IKcModule;
class IKcPlugin;

// Loads the frame's plug-ins and makes its modules and items.
class IKcFramePluginsController
{
public:
    virtual ~IKcFramePluginsController() = default;
    // Picks the built-in plug-in of each path's base name ("Foundation", "Strokes"); others are logged.
    virtual void loadPlugins(QStringList paths) = 0;
    // "FoundationPlugin" or "StrokesPlugin" once loaded, else null.
    virtual IKcPlugin* getPlugin(const QString& name) = 0;
    // A new tool module the caller owns ("ID_MODULE_NET_SMOOTH" or "ID_ITEM_STROKE_SMOOTH" is the
    // pen, "ID_ITEM_DELETE_ITEM" the stroke eraser), or null.
    virtual IKcModule* createModule(const QString& moduleId) = 0;
    // A new item of type (the "Type" its toJson writes) in item, null for an unknown type.
    virtual void createItem(const QString& type, QJsonObject params, IKcCanvasItem*& item) = 0;
};
