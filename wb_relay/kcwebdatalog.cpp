/*
 * Defines the logging category that the relay's sources write to.
 */
#include "kcwebdatalog.h"

Q_LOGGING_CATEGORY(lcWebData, "kc.wbrelay", QtInfoMsg)
