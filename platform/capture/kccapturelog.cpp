/*
 * Defines the single log category object that the capture sources share.
 */
#include "kccapturelog.h"

Q_LOGGING_CATEGORY(lcKcCapture, "kc.capture")
