/*
 * Defines the lcTouchPort logging category, which filter rules address as kc.touchport.
 */
#include "touchportlog.h"

Q_LOGGING_CATEGORY(lcTouchPort, "kc.touchport")
