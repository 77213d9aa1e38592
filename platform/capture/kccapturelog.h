#pragma once

#include <QLoggingCategory>

// Log category of the capture layer.
Q_DECLARE_LOGGING_CATEGORY(lcKcCapture)
