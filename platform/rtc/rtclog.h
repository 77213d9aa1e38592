#pragma once

#include <QLoggingCategory>

// Log category of the local RTC engine.
Q_DECLARE_LOGGING_CATEGORY(lcKcRtc)
