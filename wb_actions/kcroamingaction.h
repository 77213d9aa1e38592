#pragma once

#include "kccontrolleraction_global.h"
#include "kcroamingpropertyaction.h"

namespace ControllerAction {

// Makes the roaming module (moving the view about the canvas) the active tool.
class KCCONTROLLERACTION_EXPORT KcRoamingAction : public KcRoamingPropertyAction
{
    Q_OBJECT

public:
    KcRoamingAction(IKcSwitchModuleController* controller, QObject* parent);

private:
    void run(IKcCanvas* canvas) override;
};

} // namespace ControllerAction
