#pragma once

#include "touchport_global.h"

#include <QtGlobal>

// The time stamps the readers give contacts.
class TOUCHPORT_EXPORT TouchClock
{
public:
    // Seconds since 1970 UTC, low 32 bits (filter-driver contacts).
    static quint32 secondsSinceEpoch();
    // Milliseconds since the system started, low 32 bits (raw-input contacts).
    static quint32 systemMilliseconds();
};
