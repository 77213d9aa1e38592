/*
 * Asks the module controller to switch to the item eraser on the action's own canvas or the
 * scenario's, with the stored settings. Without a controller or canvas a trigger has no effect.
 */
#include "kcdeleteitemmoduleaction.h"

#include "ikcswitchmodulecontroller.h"
#include "kccontrolleractionconstants.h"

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcDeleteItemModuleAction::KcDeleteItemModuleAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_controller(controller)
{
    setID(QLatin1String(DeleteItem));
    setText(QObject::tr(DeleteItem));
    connect(this, &QAction::triggered, this, &KcDeleteItemModuleAction::slotTriggered);
}

void KcDeleteItemModuleAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = ownOrScenarioCanvas();
    if (!m_controller || !canvas)
        return;
    QJsonObject properties = storedPropertyInfo();
    m_controller->switchModule(QLatin1String(DeleteItem), canvas, properties);
    // Fetched after the switch, so the handle is that of the module now in use.
    m_moduleHandle = m_controller->getModuleHandle(QLatin1String(DeleteItem));
}

} // namespace ControllerAction
