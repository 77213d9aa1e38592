#pragma once

#include "kcnetdeleteaction.h"

namespace KcScenarioFramework {

// Clears the strokes of every classroom but this one, here and in the other classrooms.
class KcDeleteOtherAction : public KcNetDeleteAction
{
    Q_OBJECT

public:
    KcDeleteOtherAction(IKcEventCenter* eventCenter, IKcNetStrokeController* controller, QObject* parent);
    ~KcDeleteOtherAction() override;

protected:
    QJsonObject clearCommand(int uid) const override;
    void clearHere(IKcNetStrokeController* controller, int uid) override;
};

} // namespace KcScenarioFramework
