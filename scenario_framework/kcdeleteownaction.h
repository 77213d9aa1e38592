#pragma once

#include "kcnetdeleteaction.h"

namespace KcScenarioFramework {

// Clears this classroom's own strokes, here and in the other classrooms.
class KcDeleteOwnAction : public KcNetDeleteAction
{
    Q_OBJECT

public:
    KcDeleteOwnAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller, QObject* parent);
    ~KcDeleteOwnAction() override;

protected:
    QJsonObject clearCommand(int uid) const override;
    void clearHere(IKcNetStrokeController* controller, int uid) override;
};

} // namespace KcScenarioFramework
