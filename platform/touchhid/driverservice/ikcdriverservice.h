#pragma once

#include "kcdriverservice_global.h"

#include <QString>

// Installed kernel services and the version resources of their files.
class KCDRIVERSERVICE_EXPORT IKcDriverService
{
public:
    virtual ~IKcDriverService();

    // The configured path of the service's executable file; false when there is no service
    // manager, no such service or its configuration cannot be read.
    virtual bool serviceBinaryPath(const QString& service, QString* path) = 0;
    // The file's "FileVersion" text of its first translation; empty when it has none.
    virtual QString fileVersion(const QString& filePath) = 0;
};
