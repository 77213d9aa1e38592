/*
 * Declares a plug-in whose attachment record is shared by address between its network handles and
 * the eraser tools, which is how a tool sees what was set through a handle.
 */
#pragma once

#include "ikcplugin.h"
#include "ikcpluginfoundation.h"
#include "kcnetattachment.h"

#include <QObject>

class KcCanvas;

// The Foundation plug-in: the canvas, the stroke eraser's network module and the erase actions.
class KcFoundationPlugin : public QObject, public IKcPlugin, public IKcPluginFoundation
{
    Q_OBJECT
    Q_INTERFACES(IKcPlugin IKcPluginFoundation)

public:
    explicit KcFoundationPlugin(QObject* parent);

    // The address holds only as long as the plug-in lives.
    KcNetAttachment* attachment() { return &m_attachment; }

    QString pluginName() override;
    IKcModule* getModule(const QString& moduleId) override;
    QObject* getPluginObject() override;
    IKcCanvas* getCanvas() override;
    void registerActions(IKcSwitchModuleController* switcher, Slatecore::IKcActionsManager* actions,
                         IKcCanvas* canvas) override;

private:
    KcNetAttachment m_attachment;
    // A Qt child, deleted with the plug-in.
    KcCanvas* m_canvas = nullptr;
};
