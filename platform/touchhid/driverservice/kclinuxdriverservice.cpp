/*
 * Answers every query with no service and no version, clearing the path.
 */
#include "kclinuxdriverservice.h"

bool KcLinuxDriverService::serviceBinaryPath(const QString&, QString* path)
{
    if (path)
        path->clear();
    return false;
}

QString KcLinuxDriverService::fileVersion(const QString&)
{
    return QString();
}
