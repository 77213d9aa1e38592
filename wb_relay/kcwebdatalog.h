#pragma once

#include <QLoggingCategory>

// The relay's log lines ("kc.wbrelay"); it writes at info level and above.
Q_DECLARE_LOGGING_CATEGORY(lcWebData)
