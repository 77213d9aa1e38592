#pragma once

#include "kcfacet_global.h"

class IKcBatchClock;

// When the batching thread hands its queue over: the first command after an idle cycle at once,
// then one batch per cycle of at most 50 ms. Each early wake-up cuts the wait by the whole time
// since the last hand-over, so steady drawing leaves about every 30 ms.
class KCFACET_EXPORT KcStrokeBatchPacer
{
public:
    explicit KcStrokeBatchPacer(IKcBatchClock* clock);

    // Starts the pacing afresh: clock restarted, full wait, idle.
    void begin();
    // How long the next wait on the queue may last, in milliseconds.
    int waitMs() const { return m_waitMs; }
    // No commands went out in the last cycle.
    bool idle() const { return m_idle; }
    // Called after each wake-up (a post or the timeout) with the queue's length: true when this
    // cycle hands the queue over; false keeps waiting (or, with an empty queue, sends nothing).
    bool cycle(int queued);

private:
    IKcBatchClock* m_clock;
    int m_waitMs;
    bool m_idle = true;
};
