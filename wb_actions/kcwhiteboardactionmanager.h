#pragma once

#ifndef KC_ACTION_BASE_NAMESPACE
#define KC_ACTION_BASE_NAMESPACE ControllerActionBase
#endif
#include "../scenario_framework/kcactionmanager.h"
#include "ikcactionsmanager.h"
#include "kccontrolleraction_global.h"

namespace ControllerAction {

// The framework's action registry as this library builds it, also answering as the whiteboard
// frame's registry ("com.zqt.deVidarIdoru.IKcActionsManager/1.0"). It owns no action.
class KCCONTROLLERACTION_EXPORT KcActionManager : public ControllerActionBase::KcActionManager,
                                                  public Slatecore::IKcActionsManager
{
    Q_OBJECT
    Q_INTERFACES(Slatecore::IKcActionsManager)

public:
    // controller (may be null) is told of every added action.
    KcActionManager(IKcFrameUserActionsController* controller, QObject* parent);

    IKcAction* getAction(QString id) override;
    void addAction(IKcAction* action) override;
    // The registry needs no host; kept for the frame's callers.
    void setHost(QObject* host) override;
};

} // namespace ControllerAction
