/*
 * Takes an exclusive flock() on a file without waiting and keeps the descriptor open while the
 * object lives, because closing it gives the lock up.
 */
#include "kcinstancelock.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

KcInstanceLock::KcInstanceLock(const QString& filePath)
    : m_path(filePath)
{
}

KcInstanceLock::~KcInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool KcInstanceLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty()) {
        qWarning() << "no runtime folder for the single-instance lock";
        return false;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // O_CLOEXEC matters for the lock's lifetime: a program started from here would otherwise
    // inherit the descriptor and keep the lock after this process ended.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qWarning() << "cannot open the single-instance lock" << m_path << ":" << std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}
