/*
 * Reads the wall clock and the monotonic clock as 32-bit stamps.
 */
#include "touchclock.h"

#include <QDateTime>

#include <time.h>

quint32 TouchClock::secondsSinceEpoch()
{
    return quint32(QDateTime::currentSecsSinceEpoch());
}

quint32 TouchClock::systemMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 345678901 ns give 2345; the result wraps after about 49.7 days.
    return quint32(quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u);
}
