#pragma once

#include <kcframeref.h>

#include <QObject>

// Holds pictures whose bare pointers went out in queued signals until those deliveries have run.
// There is one per thread, living in it and outliving the senders of that thread: a picture left
// here behind the deliveries just queued in the thread's event queue is let go only after them,
// however early its sender is deleted.
class KcFrameKeeper : public QObject
{
    Q_OBJECT

public:
    // The keeper of the calling thread, made on first use; it goes with the thread (the main
    // thread's with the application object).
    static KcFrameKeeper* forCurrentThread();

    // Lets frame go once the events posted to this thread so far have run.
    void holdBehindQueued(const KcFrameRef& frame);

private:
    KcFrameKeeper() = default;
};
