#pragma once

#include "ikcsystemclock.h"
#include "kcos_global.h"

#include <QObject>

#include <atomic>

// The machine's clock, and the time this process goes by. Setting it needs the right to change
// the clock (CAP_SYS_TIME); a refusal is logged and leaves the clock alone.
// KC_CLOCK_FILE, when set, names a file that takes the time to be set (ISO 8601 with milliseconds,
// one line) instead of the clock: programs under test never change the machine's clock.
// Tests and the test probe move this process's time with setTestTime: the time then runs on from
// there, and the jump is announced so that whatever waits for a moment can aim again.
class KCOS_EXPORT KcSystemClock : public QObject, public IKcSystemClock
{
    Q_OBJECT
public:
    explicit KcSystemClock(QObject* parent = nullptr);

    // The clock the process's screens go by; lives until the process ends.
    static KcSystemClock* instance();

    QDateTime currentUtc() const override;
    QDateTime currentLocal() const;
    bool setUtc(const QDateTime& utc) override;

    // Moves this clock's time to `now` (an invalid time goes back to the machine's time).
    void setTestTime(const QDateTime& now);

signals:
    // The time moved by more than its running on: the clock was set or moved for a test.
    void signalClockJumped();

private:
    std::atomic<qint64> m_offsetMs{0};
};
