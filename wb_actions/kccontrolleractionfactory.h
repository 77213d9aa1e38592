/*
 * Declares the single entry point for creating whiteboard actions, with forward declarations in
 * place of the interface headers. The argument type shows what an action depends on: the module
 * controller for tools, a canvas for delete-all and undo, and the scenario for slide changes.
 */
#pragma once

#include "kccontrolleraction_global.h"

// Pointers and references need only these declarations; a caller that uses a returned action must
// include the interface header itself.
class IKcAction;
class IKcCanvas;
class IKcSwitchModuleController;
class QObject;

namespace Slatecore {
class IKcScenario;
}

namespace ControllerAction {

// Creates the whiteboard actions. Each getter returns a new action whose Qt parent is parent
// (with a null parent the caller owns it); the action owns none of its arguments.
class KCCONTROLLERACTION_EXPORT KcControllerActionFactory
{
public:
    // The controller must outlive the pens, which use it at each trigger and setting change.
    static IKcAction* getSmoothStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getChalkStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getBrushStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getFluorescentStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getLaserStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getPaiStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getTextureStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getStampStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getGestureStrokeAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getGeometryFreeHandAction(IKcSwitchModuleController* controller, QObject* parent);
    // The start width comes from the application's scale factor at the time of this call.
    static IKcAction* getDeletePixelAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getDeleteItemModuleAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getSwitchSelectModuleAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getRoamingAction(IKcSwitchModuleController* controller, QObject* parent);
    static IKcAction* getRoamingReduceAction(IKcSwitchModuleController* controller, QObject* parent);
    // Works on the canvas given here, whichever canvas the scenario shows.
    static IKcAction* getDeleteAllAction(IKcCanvas* canvas, QObject* parent);
    static IKcAction* getUndoAction(IKcCanvas* canvas, QObject* parent);
    // Needs a pointer variable, not just a pointer value, because the parameter is a non-const
    // reference.
    static IKcAction* getNewSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent);
    static IKcAction* getNextSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent);
    static IKcAction* getPreviousSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent);
};

} // namespace ControllerAction
