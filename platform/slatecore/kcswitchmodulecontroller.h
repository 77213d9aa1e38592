#pragma once

#include "ikcswitchmodulecontroller.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class KcCanvas;

// Keeps one tool module per tool id and makes the one switched to the canvas's active tool.
class KcSwitchModuleController : public QObject, public IKcSwitchModuleController
{
    Q_OBJECT

public:
    explicit KcSwitchModuleController(QObject* parent);
    ~KcSwitchModuleController() override;

    void setPluginsController(IKcFramePluginsController* plugins) override;
    void switchModule(const QString& moduleId, IKcCanvas* canvas, QJsonObject& properties) override;
    IKcModule* getModuleHandle(const QString& moduleId) override;
    void updateModule(IKcCanvas* canvas, IKcModule* handle, QJsonObject& properties) override;

private:
    IKcFramePluginsController* m_plugins = nullptr;
    QMap<QString, IKcModule*> m_tools;
    QPointer<KcCanvas> m_canvas;
};
