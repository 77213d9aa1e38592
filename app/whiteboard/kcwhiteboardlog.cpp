/*
 * Holds the single definition behind the header's declaration of the category.
 */
#include "kcwhiteboardlog.h"

Q_LOGGING_CATEGORY(lcWhiteboard, "kc.whiteboard", QtInfoMsg)
