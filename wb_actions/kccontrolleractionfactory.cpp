/*
 * Builds the whiteboard actions behind the IKcAction interface, so callers need no concrete action
 * header. The actions fall into three groups by what they work on: tools take the module
 * controller, page commands take a canvas, and slide actions take a reference to the scenario
 * pointer. Each getter only forwards its arguments to one constructor and keeps no state, so
 * calling it twice gives two independent actions.
 */
#include "kccontrolleractionfactory.h"

#include "kcsmoothstrokeaction.h"
#include "kcchalkstrokeaction.h"
#include "kcbrushstrokeaction.h"
#include "kcfluorescentstrokeaction.h"
#include "kclaserstrokeaction.h"
#include "kcpaistrokeaction.h"
#include "kctexturestrokeaction.h"
#include "kcstampstrokeaction.h"
#include "kcgesturestrokeaction.h"
#include "kcgeometryfreehandaction.h"
#include "kcdeletepixelaction.h"
#include "kcdeleteitemmoduleaction.h"
#include "kcswitchselectmoduleaction.h"
#include "kcroamingaction.h"
#include "kcroamingreduceaction.h"
#include "kcdeleteallaction.h"
#include "kcundoaction.h"
#include "kcnewslideaction.h"
#include "kcnextslideaction.h"
#include "kcpreviousslideaction.h"

namespace ControllerAction {

// The pen starts with its kind's default settings; its module is switched in only when the action
// is triggered.
IKcAction* KcControllerActionFactory::getSmoothStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcSmoothStrokeAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getChalkStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcChalkStrokeAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getBrushStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcBrushStrokeAction(controller, parent);
}

// This pen has no slotChangePropertyInfo of its own, unlike the chalk and brush pens.
IKcAction* KcControllerActionFactory::getFluorescentStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcFluorescentStrokeAction(controller, parent);
}

// The laser declares no signalStrokePropertyChange, so a listener has to use its single-value
// signals.
IKcAction* KcControllerActionFactory::getLaserStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcLaserStrokeAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getPaiStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcPaiStrokeAction(controller, parent);
}

// KcPenAction resolves resource defaults while it is constructed, so the imageDir search path must
// be registered before this call.
IKcAction* KcControllerActionFactory::getTextureStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcTextureStrokeAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getStampStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcStampStrokeAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getGestureStrokeAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcGestureStrokeAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getGeometryFreeHandAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcGeometryFreehandAction(controller, parent);
}

// The eraser reads the application's scalefactor property once, in its constructor, so that
// property must be set first.
IKcAction* KcControllerActionFactory::getDeletePixelAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcDeletePixelAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getDeleteItemModuleAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcDeleteItemModuleAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getSwitchSelectModuleAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcSwitchSelectModuleAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getRoamingAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcRoamingAction(controller, parent);
}

IKcAction* KcControllerActionFactory::getRoamingReduceAction(IKcSwitchModuleController* controller, QObject* parent)
{
    return new KcRoamingReduceAction(controller, parent);
}

// A null canvas is accepted here; the action then does nothing when triggered.
IKcAction* KcControllerActionFactory::getDeleteAllAction(IKcCanvas* canvas, QObject* parent)
{
    return new KcDeleteAllAction(canvas, parent);
}

IKcAction* KcControllerActionFactory::getUndoAction(IKcCanvas* canvas, QObject* parent)
{
    return new KcUndoAction(canvas, parent);
}

// The scenario is passed on as a reference to the caller's pointer variable, so a null literal or
// a temporary cannot be given.
IKcAction* KcControllerActionFactory::getNewSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent)
{
    return new KcNewSlideAction(scenario, parent);
}

IKcAction* KcControllerActionFactory::getNextSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent)
{
    return new KcNextSlideAction(scenario, parent);
}

// Takes the pointer by reference like the other slide getters.
IKcAction* KcControllerActionFactory::getPreviousSlideAction(Slatecore::IKcScenario*& scenario, QObject* parent)
{
    return new KcPreviousSlideAction(scenario, parent);
}

} // namespace ControllerAction
