#pragma once

#include "kcscenarioactions_global.h"

class QObject;
class IKcFrameUserActionsController;
class IKcUserActionManager;

// Creates the main program's user-action controller (named after the whiteboard frame's own).
class KCSCENARIOACTIONS_EXPORT KcSlatecoreFactory
{
public:
    // sink may be null and be set later; parent becomes the controller's Qt parent.
    static IKcFrameUserActionsController* getFrameUserActionController(IKcUserActionManager* sink,
                                                                        QObject* parent);
};
