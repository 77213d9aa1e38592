/*
 * Keeps the pixel eraser's width in m_width and in the stored property object, and passes the
 * stored object to the eraser module. A trigger switches the module in and takes its handle; from
 * then on width changes are pushed through that handle, while earlier ones are only stored.
 */
#include "kcdeletepixelaction.h"

#include "ikcswitchmodulecontroller.h"
#include "kccontrolleractionconstants.h"

#include <QCoreApplication>

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcDeletePixelAction::KcDeletePixelAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_controller(controller)
{
    setID(QLatin1String(DeletePixel));
    setText(QObject::tr(DeletePixel));
    // A missing scale factor reads as 0, and so does the width.
    const float scale = qApp ? qApp->property(AppPropertyScaleFactor).toFloat() : 0.0f;
    // The cast drops the fraction: scale 1.5 gives 90, scale 1.33 gives 79.
    m_width = static_cast<int>(scale * EraserBaseWidth);
    replacePropertyInfo(QJsonObject{{QLatin1String(KeyEraserWidth), m_width}});
    connect(this, &QAction::triggered, this, &KcDeletePixelAction::slotTriggered);
}

void KcDeletePixelAction::setWidth(int width)
{
    m_width = width;
    // Edits a copy of the stored object so that its other keys survive.
    QJsonObject info = storedPropertyInfo();
    info[QLatin1String(KeyEraserWidth)] = width;
    replacePropertyInfo(info);
    updateModuleData();
    emit signalDelPixelChangeWidth(width);
}

void KcDeletePixelAction::setPropertyInfo(const QJsonObject& info)
{
    ControllerActionBase::KcBaseCustomAction::setPropertyInfo(info);
    QJsonObject property = info.value(QLatin1String(KeyProperty)).toObject();
    if (property.contains(QLatin1String(KeyEraserWidth))) {
        // A value that is not a whole number reads as 0 and is written back, so both places agree.
        m_width = property.value(QLatin1String(KeyEraserWidth)).toInt(0);
        property[QLatin1String(KeyEraserWidth)] = m_width;
    }
    replacePropertyInfo(property);
    updateModuleData();
}

void KcDeletePixelAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = ownOrScenarioCanvas();
    if (!m_controller || !canvas)
        return;
    QJsonObject properties = storedPropertyInfo();
    m_controller->switchModule(QLatin1String(DeletePixel), canvas, properties);
    m_moduleHandle = m_controller->getModuleHandle(QLatin1String(DeletePixel));
}

void KcDeletePixelAction::updateModuleData()
{
    IKcCanvas* canvas = ownOrScenarioCanvas();
    // Before the first trigger there is no handle, and the stored width waits for the switch.
    if (!m_controller || !canvas || !m_moduleHandle)
        return;
    QJsonObject properties = storedPropertyInfo();
    m_controller->updateModule(canvas, m_moduleHandle, properties);
}

} // namespace ControllerAction
