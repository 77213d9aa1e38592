#pragma once

#include <QJsonObject>
#include <QString>

class IKcCanvas;
class IKcModule;
class IKcFramePluginsController;

// Makes one tool module at a time the active tool of a canvas.
class IKcSwitchModuleController
{
public:
    virtual ~IKcSwitchModuleController() = default;
    virtual void setPluginsController(IKcFramePluginsController* plugins) = 0;
    // Activates the tool moduleId on canvas with properties; an unknown id is logged and ignored.
    virtual void switchModule(const QString& moduleId, IKcCanvas* canvas, QJsonObject& properties) = 0;
    // The kept tool of that id (the controller owns it), or null.
    virtual IKcModule* getModuleHandle(const QString& moduleId) = 0;
    virtual void updateModule(IKcCanvas* canvas, IKcModule* handle, QJsonObject& properties) = 0;
};
