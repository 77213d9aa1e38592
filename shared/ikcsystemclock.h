#pragma once

#include <QDateTime>

// The computer's clock, in UTC. The clock sync reads and sets it through this, so that tests
// hand it a clock of their own instead of the machine's.
class IKcSystemClock
{
public:
    virtual ~IKcSystemClock() = default;
    virtual QDateTime currentUtc() const = 0;
    // False when the clock was not set (no right to change it, or an invalid time).
    virtual bool setUtc(const QDateTime& utc) = 0;
};
