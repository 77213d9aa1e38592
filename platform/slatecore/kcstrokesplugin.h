/*
 * Declares a QObject that answers to two plug-in interfaces and holds the attachment its network
 * modules work on.
 */
#pragma once

#include "ikcplugin.h"
#include "ikcpluginstrokes.h"
#include "kcnetattachment.h"

#include <QObject>

// The Strokes plug-in: the smooth pen, its network module and its action.
class KcStrokesPlugin : public QObject, public IKcPlugin, public IKcPluginStrokes
{
    Q_OBJECT
    Q_INTERFACES(IKcPlugin IKcPluginStrokes)

public:
    explicit KcStrokesPlugin(QObject* parent);

    // Points to a member, so the result is valid only while the plug-in lives.
    KcNetAttachment* attachment() { return &m_attachment; }

    QString pluginName() override;
    IKcModule* getModule(const QString& moduleId) override;
    QObject* getPluginObject() override;
    void registerActions(IKcSwitchModuleController* switcher, Slatecore::IKcActionsManager* actions) override;

private:
    KcNetAttachment m_attachment;
};
