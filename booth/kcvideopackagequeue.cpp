/*
 * Samples move through a fixed set of entries that circulate between a free list and a filled
 * list. pushFrame() fills a free entry and popVideoData() copies the oldest one out and frees it.
 * onFormatChanged() must create the entries before anything can be pushed, and again after
 * close().
 */
#include "kcvideopackagequeue.h"

#include "kcboothconstants.h"

#include <cstring>

namespace kcbooth {

KcVideoPackageQueue* KcVideoPackageQueue::instance()
{
    static KcVideoPackageQueue queue;
    return &queue;
}

KcVideoPackageQueue::KcVideoPackageQueue() = default;

KcVideoPackageQueue::~KcVideoPackageQueue() = default;

// The oldest sample is consumed even when the caller's buffer is too small: it is dropped, *length
// stays unchanged and false is returned.
bool KcVideoPackageQueue::popVideoData(void* buffer, int* length)
{
    if (!length)
        return false;
    QMutexLocker locker(&m_mutex);
    if (m_filled.empty())
        return false;
    std::unique_ptr<Entry> entry = std::move(m_filled.front());
    m_filled.pop_front();
    const bool fits = *length >= entry->length;
    if (fits) {
        std::memcpy(buffer, entry->buffer.get(), size_t(entry->length));
        *length = entry->length;
    }
    m_free.push_back(std::move(entry));
    return fits;
}

void KcVideoPackageQueue::onFormatChanged(int size)
{
    if (size <= 0)
        return;
    QMutexLocker locker(&m_mutex);
    if (!m_free.empty() || !m_filled.empty())
        return; // existing buffers are reused and grow on demand
    for (int i = 0; i < KcBoothConstants::kQueueBuffers; ++i) {
        auto entry = std::make_unique<Entry>();
        entry->buffer.reset(new unsigned char[size_t(size) + 1]());
        entry->capacity = size;
        m_free.push_back(std::move(entry));
    }
}

bool KcVideoPackageQueue::pushFrame(const void* data, int length)
{
    if (!data || length < 0)
        return false;
    QMutexLocker locker(&m_mutex);
    // Taking the oldest filled entry keeps the producer going at the cost of that sample.
    if (m_free.empty() && !m_filled.empty()) {
        m_free.push_back(std::move(m_filled.front()));
        m_filled.pop_front();
    }
    if (m_free.empty())
        return false;
    std::unique_ptr<Entry> entry = std::move(m_free.front());
    m_free.pop_front();
    // Happens when a format with larger samples follows, since onFormatChanged() keeps existing
    // entries. The old content is not copied because it is overwritten next.
    if (entry->capacity < length) {
        entry->buffer.reset(new unsigned char[size_t(length)]);
        entry->capacity = length;
    }
    std::memcpy(entry->buffer.get(), data, size_t(length));
    entry->length = length;
    m_filled.push_back(std::move(entry));
    return true;
}

void KcVideoPackageQueue::close()
{
    QMutexLocker locker(&m_mutex);
    m_filled.clear();
    m_free.clear();
}

} // namespace kcbooth
