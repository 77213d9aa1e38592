#pragma once

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcKcIM)

// The IM client's own log file in the folder given by setLogPath; lines also go to lcKcIM.
// Callers never pass message texts or passwords. Safe to use from any thread.
class KcIMLog
{
public:
    void setFolder(const QString& folder);
    void setLevel(int level);
    int level() const;

    // Writes when the level is at least minLevel; always writes to the debug log.
    void write(int minLevel, const QString& line);
    void warn(const QString& line);

private:
    void writeFile(const QString& line);

    mutable QMutex m_mutex;
    QString m_folder;
    QFile m_file;
    int m_level = 0;
    bool m_openFailed = false;
};
