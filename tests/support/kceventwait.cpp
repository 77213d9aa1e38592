/*
 * Waits by running a local event loop in short turns, so the calling thread's timers and sockets
 * stay served.
 */
#include "kceventwait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

void kcPause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool kcWaitFor(const std::function<bool()>& condition, int timeoutMs, int stepMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        // With 30 ms left and a step of 100 this pauses 30; the floor of 1 keeps the timer from
        // spinning at zero.
        kcPause(int(qMin<qint64>(stepMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
}
