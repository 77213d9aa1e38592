#pragma once

#include <QList>

// When, in milliseconds from the start of the loaded run, each fault comes: the broker restarts
// spread evenly over the run's middle, the whiteboard service's refusal early in it, the listener's
// canvas program killed once, early enough that its new program lives through most of the run,
// the back end killed and started again a third of the way in, and the speaker's program killed
// and started again half way. The first and the last tenth of the run stay free of faults.
struct KcFaultPlan
{
    QList<int> brokerRestartsMs;
    int serviceRefusalMs = 0;
    int canvasKillMs = 0;
    int backEndRestartMs = 0;
    int speakerRestartMs = 0;

    static KcFaultPlan make(int runMs, int brokerRestarts);
};
