#pragma once

#include "kchidraw_global.h"

#include <QByteArray>
#include <QPair>
#include <QVector>

#include <functional>

// The receiver of raw input on one thread. run() and create() belong to that thread; the
// registrations and postQuit() may come from any thread.
class KCHIDRAW_EXPORT IKcRawInputLoop
{
public:
    using UsagePair = QPair<quint16, quint16>; // usage page, usage
    // One input: count reports of size bytes each, one after the other.
    using InputHandler = std::function<void(const QByteArray& reports, int count, int size)>;

    virtual ~IKcRawInputLoop();

    virtual bool create() = 0;
    // Registers (sink) or removes every pair; an empty list registers nothing and gives false.
    virtual bool registerDevices(const QVector<UsagePair>& pairs, bool sink) = 0;
    virtual bool registerDevice(quint16 usagePage, quint16 usage, bool on) = 0;
    // Delivers input to the handler until postQuit().
    virtual void run(const InputHandler& onInput) = 0;
    // Ends run(), also when it has not begun yet.
    virtual void postQuit() = 0;
};
