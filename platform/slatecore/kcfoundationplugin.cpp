/*
 * Creates the canvas and keeps one attachment record that its network handles write into. A handle
 * from getModule() is given only the record's address, so all handles of this plug-in share one
 * event centre, uid and delete option. registerActions() gives both actions their canvas before it
 * registers them.
 */
#include "kcfoundationplugin.h"

#include "kccanvas.h"
#include "kcnetdeletehandle.h"
#include "ikcactionsmanager.h"
#include "kcdeleteallitemsaction.h"
#include "kcslatecoreconstants.h"
#include "kctoolmoduleaction.h"

#include <QDebug>

KcFoundationPlugin::KcFoundationPlugin(QObject* parent)
    : QObject(parent)
    , m_canvas(new KcCanvas(this))
{
}

QString KcFoundationPlugin::pluginName()
{
    return QLatin1String(KcSlatecoreConstants::PluginFoundation);
}

IKcModule* KcFoundationPlugin::getModule(const QString& moduleId)
{
    // Each call makes a new handle without a Qt parent; deleting it is up to the caller.
    if (moduleId == QLatin1String(KcSlatecoreConstants::ModuleNetDelete))
        return new KcNetDeleteHandle(&m_attachment);
    qWarning() << "KcFoundationPlugin: no module" << moduleId;
    return nullptr;
}

QObject* KcFoundationPlugin::getPluginObject()
{
    return this;
}

IKcCanvas* KcFoundationPlugin::getCanvas()
{
    return m_canvas;
}

void KcFoundationPlugin::registerActions(IKcSwitchModuleController* switcher, Slatecore::IKcActionsManager* actions,
                                         IKcCanvas* canvas)
{
    if (!actions) {
        qWarning() << "KcFoundationPlugin: no actions manager to register with";
        return;
    }
    // The plug-in is the Qt parent of both actions, so they go when it goes.
    auto* eraser
        = new Slatecore::KcToolModuleAction(QLatin1String(KcSlatecoreConstants::ToolDeleteItem), switcher, this);
    eraser->setCanvas(canvas);
    actions->addAction(eraser);
    auto* deleteAll = new Slatecore::KcDeleteAllItemsAction(this);
    deleteAll->setCanvas(canvas);
    actions->addAction(deleteAll);
}
