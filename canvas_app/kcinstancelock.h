#pragma once

#include <QString>

// The canvas program's single-instance lock: an exclusive lock on a file in the runtime folder,
// held for the life of the process. The kernel drops it when the holder ends in any way (also
// when killed), so a later start never finds a stale lock.
class KcInstanceLock
{
public:
    explicit KcInstanceLock(const QString& filePath);
    ~KcInstanceLock();

    KcInstanceLock(const KcInstanceLock&) = delete;
    KcInstanceLock& operator=(const KcInstanceLock&) = delete;

    // True when this process now holds the lock; false when another holds it or the file
    // cannot be opened (logged).
    bool tryLock();

private:
    QString m_path;
    int m_fd = -1;
};
