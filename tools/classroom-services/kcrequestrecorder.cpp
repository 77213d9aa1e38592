/*
 * Masks the secrets in a copy of each request, then stores the result in a file, in memory, in
 * both or in neither. open() chooses the destinations and so has to come before the first
 * record(). One mutex covers both, so concurrent requests cannot mix their lines.
 */
#include "kcrequestrecorder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool KcRequestRecorder::open(const QString& path, bool keepInMemory, QString* error)
{
    QMutexLocker locker(&m_mutex);
    m_keepInMemory = keepInMemory;
    if (path.isEmpty())
        return true;
    // Created owner-only, and made so when it was there before.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0 || !m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        *error = QStringLiteral("cannot open the record file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        // The descriptor belongs to m_file only once its open succeeded; before that it has to be
        // closed here or it would leak.
        if (fd >= 0 && !m_file.isOpen())
            ::close(fd);
        return false;
    }
    return true;
}

bool KcRequestRecorder::isSecret(const QString& name)
{
    static const QStringList secrets{QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("pwd"),
                                     QStringLiteral("sign"), QStringLiteral("usersig"), QStringLiteral("signature")};
    // The whole name is compared without regard to case, so "PassWord" matches.
    return secrets.contains(name, Qt::CaseInsensitive);
}

void KcRequestRecorder::record(const KcServiceRequest& request)
{
    // Masking works on a copy, because the handler still needs the real values.
    QJsonObject params = request.params;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (isSecret(it.key()))
            it.value() = QLatin1String(SecretMark);
    }
    const QJsonObject entry{{"path", request.path}, {"method", request.method}, {"params", params}};
    QMutexLocker locker(&m_mutex);
    if (m_keepInMemory)
        m_requests.append(entry);
    if (m_file.isOpen()) {
        m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
        // Flushed per request, so that a reader of the file sees the line at once.
        m_file.flush();
    }
}

QJsonArray KcRequestRecorder::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}
