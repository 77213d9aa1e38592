/*
 * Answers service path and file version queries from one preset service and one version text,
 * guarded by a mutex.
 */
#include "kcfakedriverservice.h"

void KcFakeDriverService::setService(const QString& name, const QString& binaryPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_service = name;
    m_binaryPath = binaryPath;
}

void KcFakeDriverService::setVersion(const QString& version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version = version;
}

bool KcFakeDriverService::serviceBinaryPath(const QString& service, QString* path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no service set even an empty name fails, and on failure *path keeps its old value.
    if (m_service.isEmpty() || service != m_service)
        return false;
    *path = m_binaryPath;
    return true;
}

QString KcFakeDriverService::fileVersion(const QString& filePath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The path is only recorded; it does not affect which version is returned.
    m_askedFiles.append(filePath);
    return m_version;
}

QStringList KcFakeDriverService::askedFiles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_askedFiles;
}
