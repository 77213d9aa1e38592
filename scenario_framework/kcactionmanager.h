#pragma once

#include "kcscenarioactions_global.h"
#include "ikcactionmanager.h"

#include <QMap>
#include <QObject>
#include <QString>

class IKcFrameUserActionsController;

// Built again with KC_ACTION_BASE_NAMESPACE defined by a library that carries its own registry.
#ifdef KC_ACTION_BASE_NAMESPACE
namespace KC_ACTION_BASE_NAMESPACE {
#endif

// The registry of the program's actions by id; tells the user-action controller of each one.
class KCSCENARIOACTIONS_EXPORT KcActionManager : public QObject, public IKcActionManager
{
    Q_OBJECT
    Q_INTERFACES(IKcActionManager)

public:
    // controller may be null; neither it nor any registered action is owned.
    KcActionManager(IKcFrameUserActionsController* controller, QObject* parent);
    ~KcActionManager() override;

    IKcAction* getAction(QString id) override;
    void addAction(IKcAction* action) override;

private:
    QMap<QString, IKcAction*> m_actions;
    IKcFrameUserActionsController* m_controller = nullptr;
};

#ifdef KC_ACTION_BASE_NAMESPACE
} // namespace KC_ACTION_BASE_NAMESPACE
#endif
