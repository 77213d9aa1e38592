#pragma once

#include "ikcbatchclock.h"

#include <QElapsedTimer>

// The batching clock on the monotonic clock.
class KcElapsedBatchClock : public IKcBatchClock
{
public:
    KcElapsedBatchClock() { m_timer.start(); }
    void restart() override { m_timer.restart(); }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
