#pragma once

#include <QtPlugin>

class IKcCanvas;
class IKcSwitchModuleController;
namespace Slatecore {
class IKcActionsManager;
}

// The Foundation plug-in: the canvas and the stroke eraser.
class IKcPluginFoundation
{
public:
    virtual ~IKcPluginFoundation() = default;
    virtual IKcCanvas* getCanvas() = 0;
    // Registers "ID_ITEM_DELETE_ITEM" and "ID_ITEM_DELETE_ALL" with actions.
    virtual void registerActions(IKcSwitchModuleController* switcher, Slatecore::IKcActionsManager* actions,
                                 IKcCanvas* canvas) = 0;
};

#define IKcPluginFoundation_iid "com.zqt.deVidarIdoru.IKcPluginFoundation/1.0"
Q_DECLARE_INTERFACE(IKcPluginFoundation, IKcPluginFoundation_iid)
