/*
 * Stores the JSON it is triggered with and does nothing more; a trigger without JSON leaves the
 * stored parameters as they were.
 */
#include "kcparameteronlyaction.h"

KcParameterOnlyAction::KcParameterOnlyAction(QObject* parent)
    : KcBaseCustomAction(parent)
{
    connect(this, &QAction::triggered, this, QOverload<bool>::of(&KcParameterOnlyAction::slotTriggered));
}

KcParameterOnlyAction::~KcParameterOnlyAction() = default;

void KcParameterOnlyAction::triggerAction(const QJsonObject& info)
{
    replacePropertyInfo(info);
}

void KcParameterOnlyAction::triggerAction()
{
}

void KcParameterOnlyAction::slotTriggered(bool check)
{
    Q_UNUSED(check)
}

void KcParameterOnlyAction::slotTriggered()
{
}
