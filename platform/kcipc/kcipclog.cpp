/*
 * Defines the log category once, under the name filter rules match.
 */
#include "kcipclog.h"

Q_LOGGING_CATEGORY(lcKcIpc, "kc.ipc")
