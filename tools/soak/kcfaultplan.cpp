#include "kcfaultplan.h"

#include "kcsoakconstants.h"

#include <QtGlobal>

using namespace KcSoak;

KcFaultPlan KcFaultPlan::make(int runMs, int brokerRestarts)
{
    KcFaultPlan plan;
    const double first = 0.1 * runMs;
    const double span = 0.8 * runMs;
    for (int i = 0; i < brokerRestarts; ++i)
        plan.brokerRestartsMs.append(int(first + span * (i + 0.5) / brokerRestarts));
    plan.serviceRefusalMs = int(first);
    plan.canvasKillMs = int(0.15 * runMs);
    // After the service's refusal, so that its end reaches a back end that is up.
    plan.backEndRestartMs = qMax(int(0.35 * runMs), plan.serviceRefusalMs + ServiceRefusalMs + 4000);
    plan.speakerRestartMs = qMax(int(0.5 * runMs), plan.backEndRestartMs + BackEndDownMs + 8000);
    return plan;
}
