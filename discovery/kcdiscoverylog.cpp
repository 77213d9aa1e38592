/*
 * Defines the log category that the searcher and the responder share.
 */
#include "kcdiscoverylog.h"

Q_LOGGING_CATEGORY(lcKcDiscovery, "kc.discovery")
