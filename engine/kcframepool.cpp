#include "kcframepool.h"

#include <atomic>
#include <cassert>
#include <cstddef>

namespace {

// Room for the reference count block of one handed-out picture (a few pointers; libstdc++ needs
// 40 bytes, checked when the block is asked for).
constexpr size_t kCountBlockBytes = 128;

} // namespace

struct KcFramePool::Slot
{
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
    // Set when the slot is handed out; cleared, with release, once the last copy of it is gone.
    std::atomic<bool> held {false};
    // Where the handed-out copies keep their reference counts, so that handing out allocates nothing.
    alignas(std::max_align_t) unsigned char countBlock[kCountBlockBytes];
};

namespace {

// Gives the shared pointer of a handed-out slot the slot's own count block. Freeing that block is
// the last thing the last copy does with the slot, so that is where the slot becomes free. Each
// allocator holds the slot, which thus outlives a pool deleted while its pictures are held.
template <typename T>
class SlotAllocator
{
public:
    using value_type = T;

    explicit SlotAllocator(std::shared_ptr<KcFramePool::Slot> slot)
        : m_slot(std::move(slot))
    {}
    template <typename U>
    SlotAllocator(const SlotAllocator<U>& other)
        : m_slot(other.slot())
    {}

    T* allocate(size_t n)
    {
        static_assert(sizeof(T) <= kCountBlockBytes && alignof(T) <= alignof(std::max_align_t),
                      "the count block does not fit its slot");
        assert(n == 1); // the shared pointer asks for its one block only
        (void)n;
        return reinterpret_cast<T*>(m_slot->countBlock);
    }

    void deallocate(T*, size_t)
    {
        // Pairs with the acquire in KcFramePool::acquire: every holder's reads are done before
        // the slot is written again.
        m_slot->held.store(false, std::memory_order_release);
    }

    const std::shared_ptr<KcFramePool::Slot>& slot() const { return m_slot; }

    template <typename U>
    bool operator==(const SlotAllocator<U>& other) const
    {
        return m_slot == other.slot();
    }
    template <typename U>
    bool operator!=(const SlotAllocator<U>& other) const
    {
        return m_slot != other.slot();
    }

private:
    std::shared_ptr<KcFramePool::Slot> m_slot;
};

} // namespace

KcFramePool::KcFramePool(size_t capacity, int slotCount)
    : m_capacity(capacity)
{
    for (int i = 0; i < slotCount; ++i)
        m_slots.push_back(std::make_shared<Slot>());
}

KcFramePool::~KcFramePool() = default;

std::shared_ptr<unsigned char> KcFramePool::acquire(size_t bytes)
{
    if (bytes > m_capacity)
        return nullptr;
    for (const std::shared_ptr<Slot>& slot : m_slots) {
        // Only the pool sets it, so a free slot stays free until we hand it out.
        if (slot->held.load(std::memory_order_acquire))
            continue;
        if (slot->size < bytes) {
            slot->data.reset(new unsigned char[bytes]);
            slot->size = bytes;
        }
        slot->held.store(true, std::memory_order_relaxed);
        // The pixels belong to the slot: the last copy frees only the count block.
        return std::shared_ptr<unsigned char>(slot->data.get(), [](unsigned char*) {},
                                              SlotAllocator<unsigned char>(slot));
    }
    return nullptr;
}

int KcFramePool::inUse() const
{
    int count = 0;
    for (const std::shared_ptr<Slot>& slot : m_slots)
        count += slot->held.load(std::memory_order_relaxed) ? 1 : 0;
    return count;
}
