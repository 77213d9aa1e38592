// Tells ThreadSanitizer about the ordering Qt's own synchronisation gives, for ThreadSanitizer runs.
//
// Debian's Qt is not built with ThreadSanitizer. The fast paths of QMutex are inline atomics in
// our code and so are seen, but the rest happens inside libQt5Core where the sanitizer sees
// nothing: QMutex::unlock() (which QMutexLocker calls), the contended lock and unlock paths, wait
// conditions, read-write locks, semaphores, and the posted-event queue behind queued connections
// and QMetaObject::invokeMethod. Without this, every hand-over through them looks like a race
// in our code; with it, a missing lock in our code is still reported.
//
// Loaded with LD_PRELOAD into the processes of a ThreadSanitizer test run, it defines the exported
// Qt and GLib functions our code calls, marks the acquire or release they perform, and forwards to
// the real ones. Qt's own calls inside libQt5Core are bound directly and never come here: they
// order Qt's own data, whose accesses the sanitizer does not see (tsan.supp covers the allocator
// and memcpy calls Qt makes). It is built without the sanitizer and links neither Qt nor the
// sanitizer runtime, so a process without them (the broker) is unaffected.
//
// Posted events (queued signals, QMetaObject::invokeMethod, postEvent): see PosterTable below.
// Queued function objects are ordered exactly: see OrderedSlot.

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
// Weak: present only where the sanitizer runtime is loaded.
void __tsan_acquire(void* addr) __attribute__((weak));
void __tsan_release(void* addr) __attribute__((weak));
void __tsan_ignore_thread_begin() __attribute__((weak));
void __tsan_ignore_thread_end() __attribute__((weak));
}

namespace {

// Qt's QDeadlineTimer, passed by value in two registers (trivially copyable, 16 bytes).
struct DeadlineTimer
{
    long long t1;
    unsigned t2;
    unsigned type;
};
static_assert(sizeof(DeadlineTimer) == 16, "QDeadlineTimer layout");

void acquire(void* addr)
{
    if (__tsan_acquire)
        __tsan_acquire(addr);
}

void release(void* addr)
{
    if (__tsan_release)
        __tsan_release(addr);
}

// Qt's QtPrivate::QSlotObjectBase (qobjectdefs_impl.h): a reference count, then the one function
// through which Qt calls, compares and destroys a function object.
struct SlotObject
{
    using ImplFn = void (*)(int which, SlotObject* self, void* receiver, void** args, bool* ret);
    std::atomic<int> ref;
    ImplFn impl;
};
enum SlotOperation { SlotDestroy = 0, SlotCall = 1 };

// Stands in for one queued function object, which it owns (with the caller's reference).
struct OrderedSlot : SlotObject
{
    explicit OrderedSlot(SlotObject* wrapped)
        : SlotObject{{1}, &OrderedSlot::run}
        , inner(wrapped)
    {
    }

    static void run(int which, SlotObject* self, void* receiver, void** args, bool* ret)
    {
        auto* ordered = static_cast<OrderedSlot*>(self);
        SlotObject* inner = ordered->inner;
        if (which == SlotDestroy) {
            acquire(ordered);
            if (inner->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
                inner->impl(SlotDestroy, inner, nullptr, nullptr, nullptr);
            delete ordered;
            return;
        }
        if (which == SlotCall)
            acquire(ordered);
        inner->impl(which, inner, receiver, args, ret);
        if (which == SlotCall)
            release(ordered);
    }

    SlotObject* inner;
};

// Posted events. A thread releases its own "outbox" whenever it may post (a signal emission, a
// posted event); waking a thread's GLib context records the poster as one of that context's
// posters; before each event a thread acquires its context and its posters' outboxes. The wake-up
// alone would come too late: Qt queues the event first, and a receiver that is already awake may
// take a burst of events before the poster has woken it for the last of them. This is looser than
// Qt's real ordering (each post orders only that post): a race between a poster's work after an
// emission that reaches this thread and the receiver may be missed when the poster emits again
// before the receiver's next event. It can hide a race, never invent one.
thread_local char t_outbox;

class PosterTable
{
public:
    void add(void* context, void* outbox)
    {
        Lock lock(m_busy);
        Entry* entry = find(context, true);
        if (!entry)
            return;
        for (int i = 0; i < entry->count; ++i) {
            if (entry->outboxes[i] == outbox)
                return;
        }
        if (entry->count < kMaxPosters)
            entry->outboxes[entry->count++] = outbox;
    }

    void acquireAll(void* context)
    {
        Lock lock(m_busy);
        if (Entry* entry = find(context, false)) {
            for (int i = 0; i < entry->count; ++i)
                acquire(entry->outboxes[i]);
        }
    }

private:
    static constexpr int kMaxContexts = 256;
    static constexpr int kMaxPosters = 64;

    struct Entry
    {
        void* context;
        int count;
        void* outboxes[kMaxPosters];
    };

    // A spin lock the sanitizer does not see, so the table adds no ordering of its own.
    struct Lock
    {
        explicit Lock(std::atomic_flag& flag)
            : m_flag(flag)
        {
            while (m_flag.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { m_flag.clear(std::memory_order_release); }
        std::atomic_flag& m_flag;
    };

    Entry* find(void* context, bool create)
    {
        for (int i = 0; i < m_count; ++i) {
            if (m_entries[i].context == context)
                return &m_entries[i];
        }
        if (!create || m_count == kMaxContexts)
            return nullptr;
        m_entries[m_count] = Entry{context, 0, {}};
        return &m_entries[m_count++];
    }

    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    int m_count = 0;
    Entry m_entries[kMaxContexts];
};

PosterTable& posters()
{
    static PosterTable* const table = new PosterTable;
    return *table;
}

void releaseOutbox()
{
    release(&t_outbox);
}

// The real function behind one of ours: the next definition after this library, looked up on
// first use (a library may be loaded after this one) and kept.
template <typename F>
F next(std::atomic<void*>& cache, const char* name, const char* version = "Qt_5")
{
    void* f = cache.load(std::memory_order_acquire);
    if (!f) {
        f = version ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
        if (!f) {
            fprintf(stderr, "kctsanqtsync: %s not found\n", name);
            abort();
        }
        cache.store(f, std::memory_order_release);
    }
    return reinterpret_cast<F>(f);
}

#define KC_REAL(type, name, ...)                                                                  \
    ([]() -> type {                                                                               \
        static std::atomic<void*> cache{nullptr};                                                 \
        return next<type>(cache, name, ##__VA_ARGS__);                                            \
    }())

using VoidFn = void (*)(void*);
using BoolFn = bool (*)(void*);
using BoolIntFn = bool (*)(void*, int);
using BoolIntIntFn = bool (*)(void*, int, int);
using VoidIntFn = void (*)(void*, int);
using WaitDeadlineFn = bool (*)(void*, void*, DeadlineTimer);
using WaitMsFn = bool (*)(void*, void*, unsigned long);
using ContextFn = void* (*)();
using ObjectFn = void* (*)(const void*);
using InvokeFn = bool (*)(void*, void*, int, void*);
using ThreadWaitDeadlineFn = bool (*)(void*, DeadlineTimer);
using ThreadWaitMsFn = bool (*)(void*, unsigned long);
using ConstBoolFn = bool (*)(const void*);
using InternalCallback = bool (*)(void**);
using RegisterCallbackFn = bool (*)(int, InternalCallback);

// The GLib context this thread's event loop runs, which a poster wakes.
void* ownContext()
{
    void* context = KC_REAL(ContextFn, "g_main_context_get_thread_default", nullptr)();
    return context ? context : KC_REAL(ContextFn, "g_main_context_default", nullptr)();
}

// Every event Qt delivers passes here first, on the receiving thread.
bool beforeEvent(void**)
{
    if (void* context = ownContext()) {
        acquire(context);
        posters().acquireAll(context);
    }
    return false; // never handles the event
}

// Runs before main, once the program's libraries are loaded; a process without Qt or without the
// sanitizer runtime (the broker) is left alone.
__attribute__((constructor)) void registerEventHook()
{
    auto registerCallback = reinterpret_cast<RegisterCallbackFn>(
        dlvsym(RTLD_NEXT, "_ZN9QInternal16registerCallbackENS_8CallbackEPFbPPvE", "Qt_5"));
    if (registerCallback && __tsan_acquire)
        registerCallback(0 /* QInternal::EventNotifyCallback */, &beforeEvent);
}

} // namespace

extern "C" {

// QMutex and the slow paths of QBasicMutex (the fast paths are inline atomics on the same
// address, which the sanitizer already sees).
void _ZN6QMutex4lockEv(void* self)
{
    KC_REAL(VoidFn, "_ZN6QMutex4lockEv")(self);
    acquire(self);
}

bool _ZN6QMutex7tryLockEi(void* self, int timeout)
{
    const bool locked = KC_REAL(BoolIntFn, "_ZN6QMutex7tryLockEi")(self, timeout);
    if (locked)
        acquire(self);
    return locked;
}

void _ZN6QMutex6unlockEv(void* self)
{
    release(self);
    KC_REAL(VoidFn, "_ZN6QMutex6unlockEv")(self);
}

void _ZN11QBasicMutex12lockInternalEv(void* self)
{
    KC_REAL(VoidFn, "_ZN11QBasicMutex12lockInternalEv")(self);
    acquire(self);
}

bool _ZN11QBasicMutex12lockInternalEi(void* self, int timeout)
{
    const bool locked = KC_REAL(BoolIntFn, "_ZN11QBasicMutex12lockInternalEi")(self, timeout);
    if (locked)
        acquire(self);
    return locked;
}

void _ZN11QBasicMutex14unlockInternalEv(void* self)
{
    release(self);
    KC_REAL(VoidFn, "_ZN11QBasicMutex14unlockInternalEv")(self);
}

// QReadWriteLock: readers are ordered after readers too, which hides no race (reads do not race).
void _ZN14QReadWriteLock11lockForReadEv(void* self)
{
    KC_REAL(VoidFn, "_ZN14QReadWriteLock11lockForReadEv")(self);
    acquire(self);
}

void _ZN14QReadWriteLock12lockForWriteEv(void* self)
{
    KC_REAL(VoidFn, "_ZN14QReadWriteLock12lockForWriteEv")(self);
    acquire(self);
}

bool _ZN14QReadWriteLock14tryLockForReadEv(void* self)
{
    const bool locked = KC_REAL(BoolFn, "_ZN14QReadWriteLock14tryLockForReadEv")(self);
    if (locked)
        acquire(self);
    return locked;
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void* self, int timeout)
{
    const bool locked = KC_REAL(BoolIntFn, "_ZN14QReadWriteLock14tryLockForReadEi")(self, timeout);
    if (locked)
        acquire(self);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(void* self)
{
    const bool locked = KC_REAL(BoolFn, "_ZN14QReadWriteLock15tryLockForWriteEv")(self);
    if (locked)
        acquire(self);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void* self, int timeout)
{
    const bool locked = KC_REAL(BoolIntFn, "_ZN14QReadWriteLock15tryLockForWriteEi")(self, timeout);
    if (locked)
        acquire(self);
    return locked;
}

void _ZN14QReadWriteLock6unlockEv(void* self)
{
    release(self);
    KC_REAL(VoidFn, "_ZN14QReadWriteLock6unlockEv")(self);
}

// QWaitCondition: the wait unlocks and relocks the caller's lock inside Qt, and returns after a
// wake (or a time-out, where the extra ordering is harmless).
bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void* self, void* mutex, DeadlineTimer deadline)
{
    release(mutex);
    const bool woken = KC_REAL(WaitDeadlineFn, "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer")(self, mutex, deadline);
    acquire(self);
    acquire(mutex);
    return woken;
}

bool _ZN14QWaitCondition4waitEP6QMutexm(void* self, void* mutex, unsigned long ms)
{
    release(mutex);
    const bool woken = KC_REAL(WaitMsFn, "_ZN14QWaitCondition4waitEP6QMutexm")(self, mutex, ms);
    acquire(self);
    acquire(mutex);
    return woken;
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer(void* self, void* lock, DeadlineTimer deadline)
{
    release(lock);
    const bool woken = KC_REAL(WaitDeadlineFn, "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer")(self, lock, deadline);
    acquire(self);
    acquire(lock);
    return woken;
}

bool _ZN14QWaitCondition4waitEP14QReadWriteLockm(void* self, void* lock, unsigned long ms)
{
    release(lock);
    const bool woken = KC_REAL(WaitMsFn, "_ZN14QWaitCondition4waitEP14QReadWriteLockm")(self, lock, ms);
    acquire(self);
    acquire(lock);
    return woken;
}

void _ZN14QWaitCondition7wakeOneEv(void* self)
{
    release(self);
    KC_REAL(VoidFn, "_ZN14QWaitCondition7wakeOneEv")(self);
}

void _ZN14QWaitCondition7wakeAllEv(void* self)
{
    release(self);
    KC_REAL(VoidFn, "_ZN14QWaitCondition7wakeAllEv")(self);
}

// QSemaphore
void _ZN10QSemaphore7acquireEi(void* self, int n)
{
    KC_REAL(VoidIntFn, "_ZN10QSemaphore7acquireEi")(self, n);
    acquire(self);
}

bool _ZN10QSemaphore10tryAcquireEi(void* self, int n)
{
    const bool taken = KC_REAL(BoolIntFn, "_ZN10QSemaphore10tryAcquireEi")(self, n);
    if (taken)
        acquire(self);
    return taken;
}

bool _ZN10QSemaphore10tryAcquireEii(void* self, int n, int timeout)
{
    const bool taken = KC_REAL(BoolIntIntFn, "_ZN10QSemaphore10tryAcquireEii")(self, n, timeout);
    if (taken)
        acquire(self);
    return taken;
}

void _ZN10QSemaphore7releaseEi(void* self, int n)
{
    release(self);
    KC_REAL(VoidIntFn, "_ZN10QSemaphore7releaseEi")(self, n);
}

// QMetaObject::invokeMethod with a function object, queued to another thread. Qt counts the
// references to the function object with its own atomics, and whichever thread drops the last
// one destroys it (and with it what it captured): often the caller's thread, right here, when
// the receiver has already run it. To make that ordering visible, the call goes through a
// stand-in function object that releases after the receiver runs it and acquires before it is
// destroyed.
bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    void* object, void* slot, int type, void* ret)
{
    constexpr int kAutoConnection = 0;
    constexpr int kQueuedConnection = 2;
    bool queued = type == kQueuedConnection;
    if (type == kAutoConnection && object) {
        void* objectThread = KC_REAL(ObjectFn, "_ZNK7QObject6threadEv")(object);
        queued = objectThread != KC_REAL(ContextFn, "_ZN7QThread13currentThreadEv")();
    }
    if (queued && slot && __tsan_acquire) {
        auto* ordered = new OrderedSlot(static_cast<SlotObject*>(slot));
        release(ordered);
        slot = ordered;
    }
    return KC_REAL(InvokeFn,
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv")(
        object, slot, type, ret);
}

// The shared buffer of QString, QByteArray, QVector and the like is freed by whichever owner
// drops the last reference. Owners inside libQt5Core (a queued signal's copy of an argument, for
// one) drop theirs unseen, so the free looks unordered with their earlier reads; the atomic
// reference count orders them. The free is therefore not recorded as a write. Races on the
// container objects themselves, and on the buffer while it is in use, are still seen.
void _ZN10QArrayData10deallocateEPS_mm(void* data, std::size_t objectSize, std::size_t alignment)
{
    using DeallocateFn = void (*)(void*, std::size_t, std::size_t);
    const auto real = KC_REAL(DeallocateFn, "_ZN10QArrayData10deallocateEPS_mm");
    if (!__tsan_ignore_thread_begin)
        return real(data, objectSize, alignment);
    __tsan_ignore_thread_begin();
    real(data, objectSize, alignment);
    __tsan_ignore_thread_end();
}

// QThread: a thread releases its QThread when its event dispatcher goes (the last step of its
// finish in which it can touch our objects, just before Qt marks it finished); whoever sees it
// finished acquires it.
bool _ZN7QThread4waitE14QDeadlineTimer(void* self, DeadlineTimer deadline)
{
    const bool finished = KC_REAL(ThreadWaitDeadlineFn, "_ZN7QThread4waitE14QDeadlineTimer")(self, deadline);
    if (finished)
        acquire(self);
    return finished;
}

bool _ZN7QThread4waitEm(void* self, unsigned long ms)
{
    const bool finished = KC_REAL(ThreadWaitMsFn, "_ZN7QThread4waitEm")(self, ms);
    if (finished)
        acquire(self);
    return finished;
}

bool _ZNK7QThread10isFinishedEv(const void* self)
{
    const bool finished = KC_REAL(ConstBoolFn, "_ZNK7QThread10isFinishedEv")(self);
    if (finished)
        acquire(const_cast<void*>(self));
    return finished;
}

// Qt's GLib event dispatcher calls this when a QThread's dispatcher is destroyed, on that thread.
// Other callers (GIO's own threads) are passed through: asking Qt for their thread would adopt it.
void g_main_context_pop_thread_default(void* context)
{
    const auto currentThread = KC_REAL(ContextFn, "_ZN7QThread13currentThreadEv");
    Dl_info caller;
    Dl_info qtCore;
    if (dladdr(__builtin_return_address(0), &caller) && dladdr(reinterpret_cast<void*>(currentThread), &qtCore)
        && caller.dli_fbase == qtCore.dli_fbase)
        release(currentThread());
    KC_REAL(VoidFn, "g_main_context_pop_thread_default", nullptr)(context);
}

// Qt's GLib event dispatcher calls this after queueing an event for the context's thread.
void g_main_context_wakeup(void* context)
{
    void* woken = context ? context : KC_REAL(ContextFn, "g_main_context_default", nullptr)();
    if (__tsan_release) {
        releaseOutbox();
        release(woken);
        posters().add(woken, &t_outbox);
    }
    KC_REAL(VoidFn, "g_main_context_wakeup", nullptr)(context);
}

// Signal emissions and events posted from our code: queued connections post from inside these.
void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void* sender, const void* meta, int index, void** args)
{
    using ActivateFn = void (*)(void*, const void*, int, void**);
    releaseOutbox();
    KC_REAL(ActivateFn, "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv")(sender, meta, index, args);
}

void _ZN11QMetaObject8activateEP7QObjectiPPv(void* sender, int index, void** args)
{
    using ActivateFn = void (*)(void*, int, void**);
    releaseOutbox();
    KC_REAL(ActivateFn, "_ZN11QMetaObject8activateEP7QObjectiPPv")(sender, index, args);
}

void _ZN11QMetaObject8activateEP7QObjectiiPPv(void* sender, int offset, int index, void** args)
{
    using ActivateFn = void (*)(void*, int, int, void**);
    releaseOutbox();
    KC_REAL(ActivateFn, "_ZN11QMetaObject8activateEP7QObjectiiPPv")(sender, offset, index, args);
}

void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(void* receiver, void* event, int priority)
{
    using PostEventFn = void (*)(void*, void*, int);
    releaseOutbox();
    KC_REAL(PostEventFn, "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi")(receiver, event, priority);
}

} // extern "C"
