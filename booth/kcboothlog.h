#pragma once

#include <QLoggingCategory>

// Log category of the booth camera library.
Q_DECLARE_LOGGING_CATEGORY(lcKcBooth)
