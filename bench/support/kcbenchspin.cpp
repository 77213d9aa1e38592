/*
 * Pumps events until a condition holds, tested before the deadline; the repeating tick ends each
 * blocking wait, so an expired deadline is noticed too.
 */
#include "kcbenchspin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool kcSpinUntil(const std::function<bool()>& done, int timeoutMs, int tickMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(tickMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
