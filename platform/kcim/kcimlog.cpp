/*
 * Passes each line to the Qt logging category and then, under one mutex, appends it with a
 * timestamp to a file if the level allows. The file is opened by the first line that needs it, so
 * setFolder only closes the old one and clears the failure mark.
 */
#include "kcimlog.h"

#include "kcimconstants.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcKcIM, "kc.im")

namespace {
constexpr char LogFileName[] = "kcim.log";
}

void KcIMLog::setFolder(const QString& folder)
{
    QMutexLocker locker(&m_mutex);
    if (m_file.isOpen())
        m_file.close();
    m_folder = folder;
    m_openFailed = false;
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        qCWarning(lcKcIM) << "cannot create the log folder" << folder;
}

void KcIMLog::setLevel(int level)
{
    QMutexLocker locker(&m_mutex);
    m_level = level;
}

int KcIMLog::level() const
{
    QMutexLocker locker(&m_mutex);
    return m_level;
}

void KcIMLog::write(int minLevel, const QString& line)
{
    qCDebug(lcKcIM).noquote() << line;
    QMutexLocker locker(&m_mutex);
    // The second test keeps a line passed with minLevel 0 out of the file even at level 0, where 0
    // >= 0 would let it in.
    if (m_level >= minLevel && minLevel > KcIMConstants::ModelNoFileLog)
        writeFile(line);
}

void KcIMLog::warn(const QString& line)
{
    qCWarning(lcKcIM).noquote() << line;
    QMutexLocker locker(&m_mutex);
    if (m_level > KcIMConstants::ModelNoFileLog)
        writeFile(QStringLiteral("WARNING ") + line);
}

// Called with m_mutex held; locking it again here would deadlock, as QMutex is not recursive.
void KcIMLog::writeFile(const QString& line)
{
    if (m_folder.isEmpty() || m_openFailed)
        return;
    if (!m_file.isOpen()) {
        m_file.setFileName(QDir(m_folder).filePath(QLatin1String(LogFileName)));
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            qCWarning(lcKcIM) << "cannot open the log file" << m_file.fileName() << m_file.errorString();
            m_openFailed = true; // once per folder, not once per line
            return;
        }
    }
    const QString stamped = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ')
                            + line + QLatin1Char('\n');
    m_file.write(stamped.toUtf8());
    // Handed to the system line by line, so that a crash does not take buffered lines with it.
    m_file.flush();
}
