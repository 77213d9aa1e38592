#pragma once

#include "kccontrolleraction_global.h"
#include "kcroamingpropertyaction.h"

namespace ControllerAction {

// Ends roaming: back to the selection tool, the view reset and fitted again to the scenario's
// fit rectangle as the scenario's kind asks.
class KCCONTROLLERACTION_EXPORT KcRoamingReduceAction : public KcRoamingPropertyAction
{
    Q_OBJECT

public:
    KcRoamingReduceAction(IKcSwitchModuleController* controller, QObject* parent);

private:
    void run(IKcCanvas* canvas) override;
};

} // namespace ControllerAction
