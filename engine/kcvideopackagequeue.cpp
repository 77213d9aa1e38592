#include "kcvideopackagequeue.h"

#include "kcenginelog.h"
#include "videodata.h"

namespace kcengine {

namespace {

// Guards the pictures of every slot, so that storing and taking out never overlap. Never deleted,
// as the pool.
QMutex& pictureMutex()
{
    static QMutex* const mutex = new QMutex;
    return *mutex;
}

} // namespace

KcVideoPackageQueue* KcVideoPackageQueue::instance(QObject*)
{
    // Never deleted: a capture or reader thread may still reach it while statics are destroyed.
    static KcVideoPackageQueue* const pool = new KcVideoPackageQueue;
    return pool;
}

KcVideoPackageQueue::KcVideoPackageQueue() = default;

KcVideoPackageQueue::~KcVideoPackageQueue()
{
    QMutexLocker lists(&m_listMutex);
    m_free.insert(m_free.end(), m_filled.begin(), m_filled.end());
    m_filled.clear();
    QMutexLocker pictures(&pictureMutex());
    for (VideoData* slot : m_free)
        delete slot;
    m_free.clear();
    m_created = 0;
}

void KcVideoPackageQueue::init(int count)
{
    QMutexLocker locker(&m_listMutex);
    if (!m_free.empty() || !m_filled.empty())
        return;
    for (int i = 0; i < count; ++i)
        m_free.push_back(new VideoData);
    m_created = count;
}

void KcVideoPackageQueue::clear()
{
    QMutexLocker locker(&m_listMutex);
    m_free.insert(m_free.end(), m_filled.begin(), m_filled.end());
    m_filled.clear();
}

int KcVideoPackageQueue::slotCount() const
{
    QMutexLocker locker(&m_listMutex);
    return m_created;
}

bool KcVideoPackageQueue::pushFrame(const AVFrame* frame, int format, int width, int height)
{
    VideoData* slot = nullptr;
    {
        QMutexLocker locker(&m_listMutex);
        if (m_free.empty() && !m_filled.empty()) {
            // Every slot is filled: the oldest picture goes, so the reader never waits.
            m_free.push_back(m_filled.front());
            m_filled.pop_front();
        }
        if (m_free.empty())
            return false;
        // The slot freed last: its buffer is the likeliest still in the cache.
        slot = m_free.back();
        m_free.pop_back();
        m_filled.push_back(slot);
    }
    QMutexLocker pictures(&pictureMutex());
    return slot->store(frame, format, width, height);
}

bool KcVideoPackageQueue::popFrame(int& width, int& height, uchar* out, int& outSize)
{
    VideoData* slot = nullptr;
    {
        QMutexLocker locker(&m_listMutex);
        if (m_filled.empty())
            return false;
        slot = m_filled.front();
        m_filled.pop_front();
        m_free.push_back(slot);
    }
    QMutexLocker pictures(&pictureMutex());
    if (!slot->hasPicture()) {
        // Taken before its picture was stored, or cleared already: out stays as it is.
        outSize = 0;
        return true;
    }
    return slot->takeInto(width, height, out, outSize);
}

void KcVideoPackageQueue::slotYuvData(uchar*, uint, uint)
{
}

} // namespace kcengine
