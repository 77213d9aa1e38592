/*
 * Builds the frame's concrete controllers behind their interfaces, so callers need not include the
 * implementing classes. No instance is cached, so two calls give two independent controllers, and
 * a null parent leaves deletion to the caller.
 */
#include "kcframefactory.h"

#include "kcframepluginscontroller.h"
#include "kcframeuseractioncontroller.h"
#include "kcswitchmodulecontroller.h"

namespace Slatecore {

IKcFramePluginsController* KcSlatecoreFactory::getFramePluginsController(QObject* parent)
{
    return new KcFramePluginsController(parent);
}

IKcSwitchModuleController* KcSlatecoreFactory::getFrameSwitchModuleController(QObject* parent)
{
    return new KcSwitchModuleController(parent);
}

IKcFrameUserActionsController* KcSlatecoreFactory::getFrameUserActionController(IKcUserActionManager* sink,
                                                                                QObject* parent)
{
    return new KcFrameUserActionController(sink, parent);
}

} // namespace Slatecore
