#pragma once

#include <QLoggingCategory>

// Log category of the IPC channel.
Q_DECLARE_LOGGING_CATEGORY(lcKcIpc)
