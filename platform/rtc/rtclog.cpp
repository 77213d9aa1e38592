/*
 * Defines the log category, which Qt logging rules address as kc.rtc.
 */
#include "rtclog.h"

Q_LOGGING_CATEGORY(lcKcRtc, "kc.rtc")
