#pragma once

#include "kcbasecustomaction.h"

// Base of the actions that only keep the parameters they are triggered with: pages trigger
// them, but the classroom has nothing to do for them.
class KcParameterOnlyAction : public KcBaseCustomAction
{
    Q_OBJECT

public:
    explicit KcParameterOnlyAction(QObject* parent);
    ~KcParameterOnlyAction() override;

    void triggerAction(const QJsonObject& info) override;
    void triggerAction() override;

public slots:
    void slotTriggered(bool check);
    void slotTriggered();
};
