#pragma once

class QObject;
class IKcFramePluginsController;
class IKcFrameUserActionsController;
class IKcSwitchModuleController;
class IKcUserActionManager;

namespace Slatecore {

// The whiteboard frame's entry points. Its own name keeps it apart from the framework's factory
// of the same class name, which the main program links.
class KcSlatecoreFactory
{
public:
    // Each returns a new object whose Qt parent is parent.
    static IKcFramePluginsController* getFramePluginsController(QObject* parent);
    static IKcSwitchModuleController* getFrameSwitchModuleController(QObject* parent);
    // sink may be null and be set later.
    static IKcFrameUserActionsController* getFrameUserActionController(IKcUserActionManager* sink, QObject* parent);
};

} // namespace Slatecore
