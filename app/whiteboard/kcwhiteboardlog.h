#pragma once

#include <QLoggingCategory>

// The event centre's log lines ("kc.whiteboard"); it writes at info level and above.
Q_DECLARE_LOGGING_CATEGORY(lcWhiteboard)
