#include "kcfaultplan.h"

KcFaultPlan KcFaultPlan::make(int runMs, int brokerRestarts)
{
    KcFaultPlan plan;
    const double first = 0.1 * runMs;
    const double span = 0.8 * runMs;
    for (int i = 0; i < brokerRestarts; ++i)
        plan.brokerRestartsMs.append(int(first + span * (i + 0.5) / brokerRestarts));
    plan.serviceRefusalMs = int(first);
    plan.canvasKillMs = int(0.15 * runMs);
    return plan;
}
