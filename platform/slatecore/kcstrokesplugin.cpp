/*
 * Serves the smooth pen to the frame: it makes the network module on request and registers one
 * action that switches to the pen tool. Each module made here is given the address of the
 * plug-in's one attachment.
 */
#include "kcstrokesplugin.h"

#include "kcnetsmoothhandle.h"
#include "ikcactionsmanager.h"
#include "kcslatecoreconstants.h"
#include "kctoolmoduleaction.h"

#include <QDebug>

KcStrokesPlugin::KcStrokesPlugin(QObject* parent)
    : QObject(parent)
{
}

QString KcStrokesPlugin::pluginName()
{
    return QLatin1String(KcSlatecoreConstants::PluginStrokes);
}

IKcModule* KcStrokesPlugin::getModule(const QString& moduleId)
{
    // The handle is new on each call and not kept here, so two calls give two handles over one
    // attachment.
    if (moduleId == QLatin1String(KcSlatecoreConstants::ModuleNetSmooth))
        return new KcNetSmoothHandle(&m_attachment);
    qWarning() << "KcStrokesPlugin: no module" << moduleId;
    return nullptr;
}

QObject* KcStrokesPlugin::getPluginObject()
{
    return this;
}

void KcStrokesPlugin::registerActions(IKcSwitchModuleController* switcher, Slatecore::IKcActionsManager* actions)
{
    if (!actions) {
        qWarning() << "KcStrokesPlugin: no actions manager to register with";
        return;
    }
    // A null switcher is let through, because the action checks it before use.
    actions->addAction(new Slatecore::KcToolModuleAction(QLatin1String(KcSlatecoreConstants::ToolSmoothStroke),
                                                         switcher, this));
}
