#pragma once

#include <QLoggingCategory>

// Log category of the os layer.
Q_DECLARE_LOGGING_CATEGORY(lcKcOs)
