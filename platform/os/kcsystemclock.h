#pragma once

#include "ikcsystemclock.h"
#include "kcos_global.h"

// The machine's clock. Setting it needs the right to change the clock (CAP_SYS_TIME); a refusal
// is logged and leaves the clock alone.
// KC_CLOCK_FILE, when set, names a file that takes the time to be set (ISO 8601 with milliseconds,
// one line) instead of the clock: programs under test never change the machine's clock.
class KCOS_EXPORT KcSystemClock : public IKcSystemClock
{
public:
    QDateTime currentUtc() const override;
    bool setUtc(const QDateTime& utc) override;
};
