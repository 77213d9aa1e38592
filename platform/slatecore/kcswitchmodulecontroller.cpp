/*
 * Switches a canvas between tool modules. A module is made through the plug-ins controller the
 * first time its id is switched to, then kept in m_tools and reused until this object is
 * destroyed. The plug-ins controller therefore has to be set before the first switch.
 */
#include "kcswitchmodulecontroller.h"

#include "ikcframepluginscontroller.h"
#include "ikcmodule.h"
#include "kccanvas.h"
#include "kccanvastool.h"
#include "kcslatecoreconstants.h"

#include <QDebug>

using namespace KcSlatecoreConstants;

KcSwitchModuleController::KcSwitchModuleController(QObject* parent)
    : QObject(parent)
{
}

KcSwitchModuleController::~KcSwitchModuleController()
{
    // The canvas drops its tool before the tools are deleted, so it is not left with one that is
    // gone.
    if (m_canvas)
        m_canvas->setActiveTool(nullptr);
    qDeleteAll(m_tools);
}

void KcSwitchModuleController::setPluginsController(IKcFramePluginsController* plugins)
{
    m_plugins = plugins;
}

void KcSwitchModuleController::switchModule(const QString& moduleId, IKcCanvas* canvas, QJsonObject& properties)
{
    if (moduleId != QLatin1String(ToolSmoothStroke) && moduleId != QLatin1String(ToolDeleteItem)) {
        qWarning() << "KcSwitchModuleController: no tool" << moduleId;
        return;
    }
    auto* ownCanvas = dynamic_cast<KcCanvas*>(canvas);
    if (!ownCanvas) {
        qWarning() << "KcSwitchModuleController: no canvas of this frame to switch" << moduleId << "on";
        return;
    }
    IKcModule* module = m_tools.value(moduleId);
    if (!module) {
        module = m_plugins ? m_plugins->createModule(moduleId) : nullptr;
        // A failure is not stored, so the next switch tries again, and the tool active until now
        // stays.
        if (!module) {
            qWarning() << "KcSwitchModuleController: tool" << moduleId << "could not be made";
            return;
        }
        m_tools.insert(moduleId, module);
    }
    // Set on every switch, before activation, so a reused module follows to the new canvas.
    module->setModuleProperty(QLatin1String(PropertyCanvas), QVariant::fromValue<IKcCanvas*>(canvas));
    module->setModuleProperties(properties.toVariantMap());
    if (m_canvas && m_canvas != ownCanvas)
        m_canvas->setActiveTool(nullptr);
    m_canvas = ownCanvas;
    ownCanvas->setActiveTool(dynamic_cast<KcCanvasTool*>(module));
}

IKcModule* KcSwitchModuleController::getModuleHandle(const QString& moduleId)
{
    return m_tools.value(moduleId);
}

void KcSwitchModuleController::updateModule(IKcCanvas* canvas, IKcModule* handle, QJsonObject& properties)
{
    Q_UNUSED(canvas)
    const QList<IKcModule*> tools = m_tools.values();
    // Compares the pointer with the held ones first, so an unknown handle is not dereferenced.
    if (!handle || !tools.contains(handle)) {
        qWarning() << "KcSwitchModuleController: update of a module it does not hold ignored";
        return;
    }
    handle->setModuleProperties(properties.toVariantMap());
}
