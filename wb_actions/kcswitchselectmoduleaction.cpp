/*
 * Makes the selection module the active tool on a trigger, handing over the stored properties. The
 * holder flag is kept in a member for the getter and in the stored set for the module.
 */
#include "kcswitchselectmoduleaction.h"

#include "ikcswitchmodulecontroller.h"
#include "kccontrolleractionconstants.h"

using namespace KcControllerActionConstants;

namespace ControllerAction {

KcSwitchSelectModuleAction::KcSwitchSelectModuleAction(IKcSwitchModuleController* controller, QObject* parent)
    : KcBaseCustomAction(parent)
    , m_controller(controller)
{
    setID(QLatin1String(StrokeSelect));
    setText(QObject::tr(StrokeSelect));
    connect(this, &QAction::triggered, this, &KcSwitchSelectModuleAction::slotTriggered);
}

void KcSwitchSelectModuleAction::setIsHolderModule(bool holder)
{
    m_isHolderModule = holder;
    // Changes one key in a copy and puts the copy back, so the other stored properties survive.
    QJsonObject info = storedPropertyInfo();
    info[QLatin1String(KeyIsHolderModule)] = holder;
    replacePropertyInfo(info);
}

void KcSwitchSelectModuleAction::slotTriggered(bool checked)
{
    Q_UNUSED(checked)
    IKcCanvas* canvas = ownOrScenarioCanvas();
    // Without a controller or a canvas the trigger does nothing, and the stored properties wait
    // for a later one.
    if (!m_controller || !canvas)
        return;
    QJsonObject properties = storedPropertyInfo();
    m_controller->switchModule(QLatin1String(StrokeSelect), canvas, properties);
}

} // namespace ControllerAction
