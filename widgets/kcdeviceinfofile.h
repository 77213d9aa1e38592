#pragma once

#include "facet_global.h"

#include <QString>

// "deviceInfo.ini" under the program-data folder: the enrolled device id and its platform name,
// written after a registration and read at the next start. Readable by its owner only.
class FACET_EXPORT KcDeviceInfoFile
{
public:
    // <program data>/VaronClassDeviceInfo/deviceInfo.ini
    static QString filePath();
    static bool exists();
    // The "deviceId" key; empty when the file or the key is missing.
    static QString readDeviceId();
    // Writes both keys (other contents stay); false with a log line when it cannot.
    static bool write(const QString& deviceId, const QString& platformName);
};
