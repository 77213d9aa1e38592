/*
 * Declares the item eraser action, which reaches its module through a controller it does not own.
 */
#pragma once

#include "kccontrolleraction_global.h"
#include "kcwhiteboardactionbase.h"

class IKcModule;
class IKcSwitchModuleController;

namespace ControllerAction {

// The item eraser: switches its module when triggered.
class KCCONTROLLERACTION_EXPORT KcDeleteItemModuleAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    KcDeleteItemModuleAction(IKcSwitchModuleController* controller, QObject* parent);

private slots:
    void slotTriggered(bool checked);

private:
    // May be null; a trigger then does nothing.
    IKcSwitchModuleController* m_controller = nullptr;
    // Stays null until the first successful trigger.
    IKcModule* m_moduleHandle = nullptr;
};

} // namespace ControllerAction
