#pragma once

#include <QtPlugin>

class IKcSwitchModuleController;
namespace Slatecore {
class IKcActionsManager;
}

// The Strokes plug-in: the smooth pen.
class IKcPluginStrokes
{
public:
    virtual ~IKcPluginStrokes() = default;
    // Registers "ID_ITEM_STROKE_SMOOTH" with actions.
    virtual void registerActions(IKcSwitchModuleController* switcher, Slatecore::IKcActionsManager* actions) = 0;
};

#define IKcPluginStrokes_iid "com.zqt.deVidarIdoru.IKcPluginStrokes/1.0"
Q_DECLARE_INTERFACE(IKcPluginStrokes, IKcPluginStrokes_iid)
