/*
 * Defines the engine's log category under the name that logging filter rules match.
 */
#include "kcenginelog.h"

Q_LOGGING_CATEGORY(lcKcEngine, "kc.engine")
