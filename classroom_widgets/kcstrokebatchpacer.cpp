/*
 * Decides at each wake-up whether the queue leaves now, comparing the time since the last
 * hand-over with the shrinking m_waitMs.
 */
#include "kcstrokebatchpacer.h"

#include "ikcbatchclock.h"
#include "kcstrokecommandconstants.h"

KcStrokeBatchPacer::KcStrokeBatchPacer(IKcBatchClock* clock)
    : m_clock(clock)
    , m_waitMs(KcStrokeCommandConstants::BatchCycleMs)
{
}

void KcStrokeBatchPacer::begin()
{
    m_clock->restart();
    m_waitMs = KcStrokeCommandConstants::BatchCycleMs;
    m_idle = true;
}

bool KcStrokeBatchPacer::cycle(int queued)
{
    if (!m_idle) {
        const qint64 elapsed = m_clock->elapsedMs();
        // With wake-ups at 10, 20 and 30 ms the wait drops from 50 to 40, then 20, and the third
        // passes because 32 is not below 20.
        if (elapsed + KcStrokeCommandConstants::BatchSlackMs < m_waitMs) {
            m_waitMs -= static_cast<int>(elapsed);
            return false;
        }
    }
    m_waitMs = KcStrokeCommandConstants::BatchCycleMs;
    m_clock->restart();
    m_idle = queued == 0;
    return queued > 0;
}
