/*
 * Maps plug-in paths, plug-in names, module ids and item types to classes that are compiled in; no
 * library is opened. loadPlugins() should come before createModule(), because a tool takes its
 * plug-in's attachment when it is made and does not pick it up later.
 */
#include "kcframepluginscontroller.h"

#include "kcdeleteitemmodule.h"
#include "kcfoundationplugin.h"
#include "kcslatecoreconstants.h"
#include "kcsmoothstrokemodule.h"
#include "kcstrokeitem.h"
#include "kcstrokesplugin.h"

#include <QDebug>
#include <QFileInfo>

using namespace KcSlatecoreConstants;

KcFramePluginsController::KcFramePluginsController(QObject* parent)
    : QObject(parent)
{
}

void KcFramePluginsController::loadPlugins(QStringList paths)
{
    for (const QString& path : qAsConst(paths)) {
        // baseName() ends at the first dot: "plugins/Foundation.dll" gives "Foundation", while
        // "libFoundation.so" gives "libFoundation" and is refused.
        const QString base = QFileInfo(path).baseName();
        if (base == QLatin1String(PluginFileFoundation)) {
            // A repeated path keeps the existing plug-in, and with it the attachment that tools
            // already point to.
            if (!m_foundation)
                m_foundation = new KcFoundationPlugin(this);
        } else if (base == QLatin1String(PluginFileStrokes)) {
            if (!m_strokes)
                m_strokes = new KcStrokesPlugin(this);
        } else {
            qWarning() << "KcFramePluginsController: no built-in plug-in for" << path;
        }
    }
}

IKcPlugin* KcFramePluginsController::getPlugin(const QString& name)
{
    if (m_foundation && name == QLatin1String(PluginFoundation))
        return m_foundation;
    if (m_strokes && name == QLatin1String(PluginStrokes))
        return m_strokes;
    return nullptr;
}

IKcModule* KcFramePluginsController::createModule(const QString& moduleId)
{
    // Both ids give the same pen class. With a null attachment it still draws but reports nothing.
    if (moduleId == QLatin1String(ModuleNetSmooth) || moduleId == QLatin1String(ToolSmoothStroke))
        return new KcSmoothStrokeModule(m_strokes ? m_strokes->attachment() : nullptr, nullptr);
    if (moduleId == QLatin1String(ToolDeleteItem))
        return new KcDeleteItemModule(m_foundation ? m_foundation->attachment() : nullptr, nullptr);
    qWarning() << "KcFramePluginsController: no module" << moduleId;
    return nullptr;
}

void KcFramePluginsController::createItem(const QString& type, QJsonObject params, IKcCanvasItem*& item)
{
    Q_UNUSED(params)
    item = nullptr;
    if (type == QLatin1String(ItemTypeSmoothStroke)) {
        item = new KcStrokeItem;
        return;
    }
    // The caller's pointer is already null here, so an unknown type never leaves an old item in
    // it.
    qWarning() << "KcFramePluginsController: no item type" << type;
}
