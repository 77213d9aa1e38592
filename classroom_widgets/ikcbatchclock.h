#pragma once

#include <QtGlobal>

// The stroke batching's clock: milliseconds since the last restart. Tests step it by hand.
class IKcBatchClock
{
public:
    virtual ~IKcBatchClock() = default;
    virtual void restart() = 0;
    virtual qint64 elapsedMs() const = 0;
};
