#pragma once

#include "kcengine_global.h"

#include <kcframeref.h>

#include <memory>
#include <vector>

// A participant's picture buffers: a few slots, each handed out inside KcFrameRef copies and
// reused only once the last copy is gone, so a receiver's picture never changes or disappears
// under it. A slot grows to the largest picture it held, never past the pool's capacity. Handing
// a slot out allocates nothing, and a slot outlives the pool while copies of it are held.
// Not locked: its owner serialises acquire; releases may come from any thread.
class KCENGINE_EXPORT KcFramePool
{
public:
    static constexpr int kSlots = 6;
    // One buffer and its state (defined with the pool's code).
    struct Slot;

    explicit KcFramePool(size_t capacity, int slotCount = kSlots);
    ~KcFramePool();

    size_t capacity() const { return m_capacity; }
    // A free slot of at least bytes (bytes <= capacity), or null when every slot is still held.
    std::shared_ptr<unsigned char> acquire(size_t bytes);
    // Slots held outside the pool right now.
    int inUse() const;

private:
    size_t m_capacity;
    std::vector<std::shared_ptr<Slot>> m_slots;
};
