#pragma once

#include "touchport_global.h"

#include <QString>

// The filter driver's install check: where its file is and whether its version is recent enough.
class TOUCHPORT_EXPORT TouchDriverVersion
{
public:
    // Compares dotted versions field by field as numbers (0.10.0.0 is later than 0.2.2.0);
    // an empty or unreadable version is never at least anything.
    static bool isAtLeast(const QString& version, const QString& minimum);
    // The service's configured path without "\SystemRoot\", under systemRoot.
    static QString driverFilePath(const QString& configuredPath, const QString& systemRoot);
};
