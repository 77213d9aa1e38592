/*
 * Process time is the machine's UTC clock plus an atomic offset in milliseconds, 0 unless a test
 * moved it. setTestTime changes only that offset, while setUtc writes the clock file or the
 * machine's clock and leaves the offset as it is.
 */
#include "kcsystemclock.h"

#include "kcoslog.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {
constexpr char ClockFileVariable[] = "KC_CLOCK_FILE";
}

KcSystemClock::KcSystemClock(QObject* parent)
    : QObject(parent)
{
}

KcSystemClock* KcSystemClock::instance()
{
    // Allocated and not deleted, so it stays usable while static objects are torn down at exit.
    static KcSystemClock* clock = new KcSystemClock;
    return clock;
}

QDateTime KcSystemClock::currentUtc() const
{
    // Loaded once, so the check and the addition see the same value even if another thread moves
    // the time.
    const qint64 offset = m_offsetMs.load();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return offset == 0 ? now : now.addMSecs(offset);
}

QDateTime KcSystemClock::currentLocal() const
{
    return currentUtc().toLocalTime();
}

void KcSystemClock::setTestTime(const QDateTime& now)
{
    // At 10:00 machine time, moving to 12:00 stores 7200000; five minutes later the clock reads
    // 12:05.
    m_offsetMs.store(now.isValid() ? QDateTime::currentDateTimeUtc().msecsTo(now) : 0);
    qCInfo(lcKcOs).noquote() << "system clock: the time is moved to"
                             << currentLocal().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    emit signalClockJumped();
}

bool KcSystemClock::setUtc(const QDateTime& utc)
{
    if (!utc.isValid()) {
        qCWarning(lcKcOs) << "system clock: an invalid time is not set";
        return false;
    }
    const QString clockFile = qEnvironmentVariable(ClockFileVariable);
    if (!clockFile.isEmpty()) {
        QSaveFile file(clockFile);
        if (!file.open(QIODevice::WriteOnly)) {
            qCWarning(lcKcOs).noquote() << "system clock: cannot write" << clockFile << file.errorString();
            return false;
        }
        file.write(utc.toUTC().toString(Qt::ISODateWithMs).toUtf8() + '\n');
        return file.commit();
    }
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec value{};
    value.tv_sec = time_t(ms / 1000);
    // The remainder becomes nanoseconds: 1500 ms gives 1 s and 500000000 ns.
    value.tv_nsec = long(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &value) != 0) {
        const int error = errno;
        qCWarning(lcKcOs).noquote() << "system clock: the clock was not set:" << std::strerror(error);
        return false;
    }
    emit signalClockJumped();
    return true;
}
