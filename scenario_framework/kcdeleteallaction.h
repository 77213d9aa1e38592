#pragma once

#include "kcnetdeleteaction.h"

namespace KcScenarioFramework {

// Clears every stroke of the shared whiteboard, here and in the other classrooms.
class KcDeleteAllAction : public KcNetDeleteAction
{
    Q_OBJECT

public:
    KcDeleteAllAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller, QObject* parent);
    ~KcDeleteAllAction() override;

protected:
    QJsonObject clearCommand(int uid) const override;
    void clearHere(IKcNetStrokeController* controller, int uid) override;
};

} // namespace KcScenarioFramework
