#include "kcframepool.h"

#include <atomic>

KcFramePool::KcFramePool(size_t capacity, int slotCount)
    : m_capacity(capacity)
{
    for (int i = 0; i < slotCount; ++i)
        m_slots.push_back(std::make_shared<Slot>());
}

std::shared_ptr<unsigned char> KcFramePool::acquire(size_t bytes)
{
    if (bytes > m_capacity)
        return nullptr;
    for (std::shared_ptr<Slot>& slot : m_slots) {
        // Only the pool hands out copies, so a count of one cannot rise behind our back.
        if (slot.use_count() != 1)
            continue;
        // Pairs with the release of the last holder: its reads are done before we write.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot->size < bytes) {
            slot->data.reset(new unsigned char[bytes]);
            slot->size = bytes;
        }
        return std::shared_ptr<unsigned char>(slot, slot->data.get());
    }
    return nullptr;
}

int KcFramePool::inUse() const
{
    int count = 0;
    for (const std::shared_ptr<Slot>& slot : m_slots)
        count += slot.use_count() > 1 ? 1 : 0;
    return count;
}
