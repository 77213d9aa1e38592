#include "kcrequestrecorder.h"

#include <QJsonDocument>
#include <QJsonObject>

bool KcRequestRecorder::open(const QString& path, QString* error)
{
    QMutexLocker locker(&m_mutex);
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = QStringLiteral("cannot open the record file %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void KcRequestRecorder::record(const KcServiceRequest& request)
{
    const QJsonObject entry{{"path", request.path}, {"method", request.method}, {"params", request.params}};
    QMutexLocker locker(&m_mutex);
    m_requests.append(entry);
    if (m_file.isOpen()) {
        m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
        m_file.flush();
    }
}

QJsonArray KcRequestRecorder::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}
