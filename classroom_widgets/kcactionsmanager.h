#pragma once

#include "ikcactionsmanager.h"
#include "kcfacet_global.h"

#include <QMap>
#include <QObject>
#include <QString>

class IKcFrameUserActionsController;

// The whiteboard canvas window's registry of actions, filled by the frame's plug-ins. It owns no
// action; an optional user-action controller watches each registered one.
class KCFACET_EXPORT KcActionsManager : public QObject, public Slatecore::IKcActionsManager
{
    Q_OBJECT
    Q_INTERFACES(Slatecore::IKcActionsManager)

public:
    explicit KcActionsManager(IKcFrameUserActionsController* userActions = nullptr, QObject* parent = nullptr);
    ~KcActionsManager() override;

    IKcAction* getAction(QString id) override;
    void addAction(IKcAction* action) override;
    void setHost(QObject* host) override;

private:
    QMap<QString, IKcAction*> m_actions;
    IKcFrameUserActionsController* m_userActions = nullptr;
};
