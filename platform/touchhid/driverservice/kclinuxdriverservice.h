#pragma once

#include "ikcdriverservice.h"
#include "kcdriverservice_global.h"

// No Windows kernel service is ever installed here.
class KCDRIVERSERVICE_EXPORT KcLinuxDriverService : public IKcDriverService
{
public:
    bool serviceBinaryPath(const QString& service, QString* path) override;
    QString fileVersion(const QString& filePath) override;
};
