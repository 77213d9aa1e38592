#pragma once

#include "ikcactionmanager.h"
#include "ikcactionsmanager.h"

#include <QMap>
#include <QObject>
#include <QString>

class IKcFrameUserActionsController;

namespace Slatecore {

// The frame's action registry: the canvas program's action manager and the registry the
// plug-ins fill, one map behind both interfaces. It owns no action.
class KcActionManager : public QObject, public IKcActionManager, public IKcActionsManager
{
    Q_OBJECT
    Q_INTERFACES(IKcActionManager Slatecore::IKcActionsManager)

public:
    // controller (may be null) is told of every added action.
    KcActionManager(IKcFrameUserActionsController* controller, QObject* parent);

    IKcAction* getAction(QString id) override;
    void addAction(IKcAction* action) override;
    void setHost(QObject* host) override;

private:
    QMap<QString, IKcAction*> m_actions;
    IKcFrameUserActionsController* m_controller = nullptr;
};

} // namespace Slatecore
