#include "kchandoversegment.h"

#include "kcoslog.h"
#include "kcpaths.h"

#include <QDir>
#include <QSharedMemory>

#include <cstring>

namespace {

constexpr int kCreateAttempts = 8;

QString keyIn(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

// QSystemSemaphore keeps its key file in the shared temporary folder: the key carries the
// user's runtime folder.
QString lockKey(const QString& folder, const QString& name)
{
    return QStringLiteral("%1:%2").arg(name, QDir::cleanPath(folder));
}

// Releases the lock on every way out.
class LockHolder
{
public:
    explicit LockHolder(QSystemSemaphore& lock)
        : m_lock(lock)
        , m_held(lock.acquire())
    {
    }
    ~LockHolder()
    {
        if (m_held)
            m_lock.release();
    }
    bool held() const { return m_held; }

private:
    QSystemSemaphore& m_lock;
    bool m_held;
};

} // namespace

KcHandOverSegment::KcHandOverSegment(const QString& name)
    : m_name(name)
    , m_key(keyIn(KcPaths::runtimeDir(), name))
    , m_memory(std::make_unique<QSharedMemory>())
    , m_lock(lockKey(KcPaths::runtimeDir(), name), 1, QSystemSemaphore::Open)
{
    if (!m_key.isEmpty())
        m_memory->setNativeKey(m_key);
}

KcHandOverSegment::~KcHandOverSegment()
{
    if (m_memory->isAttached())
        m_memory->detach();
}

bool KcHandOverSegment::ensureSize(int size)
{
    if (m_memory->isAttached() && m_memory->size() >= size)
        return true;
    if (m_memory->isAttached()) {
        m_memory->detach();
        m_memory = std::make_unique<QSharedMemory>();
        m_memory->setNativeKey(m_key);
    }
    // Under load the system lock behind a create can fail for a moment; after any failure Qt
    // refuses the same object, so each try takes a new one.
    for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
        if (m_memory->create(size, QSharedMemory::ReadWrite))
            return true;
        if (m_memory->error() == QSharedMemory::AlreadyExists)
            break;
        qCInfo(lcKcOs) << "creating the segment" << m_name << "failed, try" << attempt << m_memory->errorString();
        m_memory = std::make_unique<QSharedMemory>();
        m_memory->setNativeKey(m_key);
    }
    if (m_memory->error() == QSharedMemory::AlreadyExists && m_memory->attach(QSharedMemory::ReadWrite)
        && m_memory->size() >= size)
        return true;
    qCWarning(lcKcOs) << "cannot make the segment" << m_name << "of" << size << "bytes:" << m_memory->errorString();
    if (m_memory->isAttached())
        m_memory->detach();
    return false;
}

bool KcHandOverSegment::write(const QByteArray& bytes)
{
    if (m_key.isEmpty()) {
        qCWarning(lcKcOs) << "no runtime folder: the segment" << m_name << "is not available";
        return false;
    }
    LockHolder lock(m_lock);
    if (!lock.held()) {
        qCWarning(lcKcOs) << "cannot lock the segment" << m_name << m_lock.errorString();
        return false;
    }
    if (!ensureSize(bytes.size()))
        return false;
    std::memcpy(m_memory->data(), bytes.constData(), size_t(bytes.size()));
    return true;
}

QByteArray KcHandOverSegment::read()
{
    if (m_key.isEmpty())
        return {};
    LockHolder lock(m_lock);
    if (!lock.held() || !m_memory->attach(QSharedMemory::ReadOnly)) {
        qCWarning(lcKcOs) << "cannot read the segment" << m_name << m_memory->errorString();
        return {};
    }
    const QByteArray bytes(static_cast<const char*>(m_memory->constData()), m_memory->size());
    m_memory->detach();
    return bytes;
}
