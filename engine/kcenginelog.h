#pragma once

#include <QLoggingCategory>

// Log category of the classroom engine.
Q_DECLARE_LOGGING_CATEGORY(lcKcEngine)
