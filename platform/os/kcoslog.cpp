/*
 * Defines the category under which the os code logs.
 */
#include "kcoslog.h"

Q_LOGGING_CATEGORY(lcKcOs, "kc.os")
