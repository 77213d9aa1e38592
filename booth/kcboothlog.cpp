/*
 * Defines the category whose output logging rules address as "kc.booth".
 */
#include "kcboothlog.h"

Q_LOGGING_CATEGORY(lcKcBooth, "kc.booth")
