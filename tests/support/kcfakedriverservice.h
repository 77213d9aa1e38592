#pragma once

#include "ikcdriverservice.h"

#include <QStringList>

#include <mutex>

// A service manager for tests: one service with a configured path, and a version text for files.
class KcFakeDriverService : public IKcDriverService
{
public:
    void setService(const QString& name, const QString& binaryPath);
    void setVersion(const QString& version);

    bool serviceBinaryPath(const QString& service, QString* path) override;
    QString fileVersion(const QString& filePath) override;

    QStringList askedFiles() const;

private:
    mutable std::mutex m_mutex;
    QString m_service;
    QString m_binaryPath;
    QString m_version;
    QStringList m_askedFiles;
};
