#pragma once

#include <QString>
#include <QtPlugin>

class QObject;
class IKcModule;

// A built-in plug-in of the frame: a name, network modules and an object with its own interface.
class IKcPlugin
{
public:
    virtual ~IKcPlugin() = default;
    virtual QString pluginName() = 0;
    // A new handle onto the plug-in's module moduleId that the caller deletes; what is attached
    // through it stays with the plug-in. Null for an unknown id.
    virtual IKcModule* getModule(const QString& moduleId) = 0;
    // Casts to IKcPluginFoundation or IKcPluginStrokes by interface id.
    virtual QObject* getPluginObject() = 0;
};

#define IKcPlugin_iid "com.zqt.deVidarIdoru.IKcPlugin/1.0"
Q_DECLARE_INTERFACE(IKcPlugin, IKcPlugin_iid)
