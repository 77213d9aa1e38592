/*
 * Hands a block of bytes from one process to another through a file that the writer maps into
 * memory and the reader reads as an ordinary file. A write takes the exclusive lock, makes the
 * mapping large enough and copies into it; a read takes the shared lock and returns the file from
 * start to end. The lock sits on a separate file because growing the segment puts a new file in
 * its place, and a lock on the replaced one would no longer hold anybody back.
 */
#include "kchandoversegment.h"

#include "kcoslog.h"
#include "kcpaths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds the segment's advisory lock (exclusive for writing, shared for reading) and releases it
// on every way out; the kernel drops it when a holder dies.
class SegmentLock
{
public:
    SegmentLock(const QString& path, int operation)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        int result;
        // A signal can interrupt the wait for the lock, so EINTR repeats the call; any other error
        // leaves the object without a lock.
        do {
            result = ::flock(m_fd, operation);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(m_fd);
            // held() and the destructor both test for -1, so the closed descriptor is not closed a
            // second time.
            m_fd = -1;
        }
    }
    ~SegmentLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    SegmentLock(const SegmentLock&) = delete;
    SegmentLock& operator=(const SegmentLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

QString inFolder(const QString& folder, const QString& name)
{
    // An empty folder has to stay an empty path, since QDir would take it for the current folder.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

} // namespace

KcHandOverSegment::KcHandOverSegment(const QString& name)
    : m_name(name)
    , m_path(inFolder(KcPaths::runtimeDir(), name))
    , m_lockPath(m_path.isEmpty() ? QString() : m_path + QStringLiteral(".lock"))
{
}

KcHandOverSegment::~KcHandOverSegment()
{
    unmap();
    if (m_wrote) {
        // The exclusive lock makes the removal wait for readers that are still inside read().
        SegmentLock lock(m_lockPath, LOCK_EX);
        QFile::remove(m_path);
    }
}

void KcHandOverSegment::unmap()
{
    if (m_mapped)
        ::munmap(m_mapped, size_t(m_size));
    m_mapped = nullptr;
    m_size = 0;
}

// Needs the exclusive lock held by the caller, because the ".new" name is the same for all
// writers. A mapping is never shrunk: after a record of 100 bytes, one of 40 reuses the same 100.
bool KcHandOverSegment::ensureSize(qint64 size)
{
    if (m_mapped && m_size >= size)
        return true;
    unmap();
    // A new file renamed over the old one: a reader holding the old segment still reads it
    // whole, and a segment left by a killed writer is simply replaced.
    const QString fresh = m_path + QStringLiteral(".new");
    const QByteArray native = QFile::encodeName(fresh);
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcKcOs) << "cannot make the segment" << m_name << std::strerror(errno);
        return false;
    }
    // mmap refuses a length of zero, so an empty record still gets a segment of one byte.
    const qint64 mappedSize = qMax<qint64>(size, 1);
    void* mapped = MAP_FAILED;
    if (::ftruncate(fd, off_t(mappedSize)) == 0)
        mapped = ::mmap(nullptr, size_t(mappedSize), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // close() may change errno, so the error of ftruncate or mmap is kept first; a failed rename
    // reports its own.
    const int error = errno;
    ::close(fd);
    if (mapped == MAP_FAILED || ::rename(native.constData(), QFile::encodeName(m_path).constData()) != 0) {
        qCWarning(lcKcOs) << "cannot make the segment" << m_name << "of" << size << "bytes:"
                          << std::strerror(mapped == MAP_FAILED ? error : errno);
        if (mapped != MAP_FAILED)
            ::munmap(mapped, size_t(mappedSize));
        ::unlink(native.constData());
        return false;
    }
    m_mapped = static_cast<unsigned char*>(mapped);
    // Both fields are set only on success. After a failure they stay null and 0 from unmap(), and
    // the next write starts afresh.
    m_size = mappedSize;
    return true;
}

bool KcHandOverSegment::write(const QByteArray& bytes)
{
    if (m_path.isEmpty()) {
        qCWarning(lcKcOs) << "no runtime folder: the segment" << m_name << "is not available";
        return false;
    }
    SegmentLock lock(m_lockPath, LOCK_EX);
    if (!lock.held()) {
        qCWarning(lcKcOs) << "cannot lock the segment" << m_name << std::strerror(errno);
        return false;
    }
    if (!ensureSize(bytes.size()))
        return false;
    m_wrote = true;
    std::memcpy(m_mapped, bytes.constData(), size_t(bytes.size()));
    return true;
}

QByteArray KcHandOverSegment::read()
{
    if (m_path.isEmpty())
        return {};
    SegmentLock lock(m_lockPath, LOCK_SH);
    // The open below comes after the lock is granted, so it finds the file a writer may have put
    // in place during the wait.
    QFile file(m_path);
    if (!lock.held() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKcOs) << "cannot read the segment" << m_name << (lock.held() ? file.errorString() : QString());
        return {};
    }
    return file.readAll();
}
