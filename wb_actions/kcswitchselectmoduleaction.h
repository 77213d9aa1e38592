#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

class IKcSwitchModuleController;

namespace ControllerAction {

// The selection tool: switches its module when triggered; holds no handle of it, so
// "IsHolderModule" reaches the module at the next trigger.
class KCCONTROLLERACTION_EXPORT KcSwitchSelectModuleAction : public KcBaseCustomAction
{
    Q_OBJECT
    Q_PROPERTY(bool IsHolderModule READ IsHolderModule WRITE setIsHolderModule)

public:
    KcSwitchSelectModuleAction(IKcSwitchModuleController* controller, QObject* parent);

    bool IsHolderModule() const { return m_isHolderModule; }
    void setIsHolderModule(bool holder);

private slots:
    void slotTriggered(bool checked);

private:
    IKcSwitchModuleController* m_controller = nullptr;
    bool m_isHolderModule = false;
};

} // namespace ControllerAction
