/*
 * Drives one class from two single-shot timers that are aimed anew after each tick from the
 * current clock reading. The minute tick starts the class, sends reminders and ends it; the second
 * tick emits the time left and can end it too. Data flows from the record through setClassData(),
 * which must come before start() because arming relies on the flags it sets. Both ticks and a
 * clock jump check m_running, and whichever path finds the end goes through finishClass(), which
 * stops both timers before reporting.
 */
#include "kcclassschedule.h"

#include "kcsystemclock.h"

#include <QDebug>

namespace {

constexpr char StartKey[] = "sc_start_time";
constexpr char EndKey[] = "sc_end_time";
constexpr char TypeKey[] = "sc_type";
// A class of this type counts as running from the showing of the screen and ends at its exact second.
constexpr int RunningFromShowType = 2;

constexpr char ReminderStartIn5[] = "ID_CLASSSTART_BEFORE_5MIN";
constexpr char ReminderStartIn1[] = "ID_CLASSSTART_BEFORE_1MIN";
constexpr char ReminderEndIn5[] = "ID_CLASSFINISH_REMIND";
constexpr qint64 ReminderEarlyMinutes = 5;
constexpr qint64 ReminderLateMinutes = 1;

constexpr qint64 MinuteMs = 60000;
constexpr qint64 SecondMs = 1000;
constexpr int SecondsPerHour = 3600;
constexpr char LogTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Rounds down for negative values too, where plain division rounds toward zero: -1 ms in minutes
// gives -1, not 0, so times before 1970 fall into the right unit.
qint64 floorDiv(qint64 value, qint64 unit)
{
    return value >= 0 ? value / unit : -((-value + unit - 1) / unit);
}

// The unit (minute or second) that `ms` lies in, or the nearest one when a timer fired near it.
qint64 unitOf(qint64 ms, qint64 unit, bool nearest)
{
    // A minute timer firing early at 59990 ms counts as minute 1 with nearest, since 89990 / 60000
    // is 1; without it the tick would still be in minute 0.
    return floorDiv(nearest ? ms + unit / 2 : ms, unit);
}

qint64 minuteOf(const QDateTime& time)
{
    return unitOf(time.toMSecsSinceEpoch(), MinuteMs, false);
}

// Time from `ms` to the start of the unit after the one it counts as.
int msUntilNext(qint64 ms, qint64 unit, bool afterTick)
{
    // After a tick at 59990 ms the next aim is 120000, a wait of 60010 ms. Aiming 10 ms ahead
    // instead would handle the same minute twice.
    return int((unitOf(ms, unit, afterTick) + 1) * unit - ms);
}

QDateTime wholeSecond(const QDateTime& time, bool nearest)
{
    return QDateTime::fromMSecsSinceEpoch(unitOf(time.toMSecsSinceEpoch(), SecondMs, nearest) * SecondMs,
                                          Qt::LocalTime);
}

QString formatTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A record time: decimal text of seconds since 1970 UTC, as a local date-time; invalid otherwise.
QDateTime recordTime(const QJsonObject& record, const char* key)
{
    // The value must be a JSON string; a JSON number reads as empty text here and so gives an
    // invalid time.
    bool ok = false;
    const qint64 seconds = record.value(QLatin1String(key)).toString().toLongLong(&ok, 10);
    return ok ? QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime) : QDateTime();
}

} // namespace

KcClassSchedule::KcClassSchedule(QObject* parent)
    : QObject(parent)
{
    // Single shots let each tick correct the error of the last one, so lateness does not add up
    // over a lesson.
    for (QTimer* timer : {&m_minuteTimer, &m_countDownTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_minuteTimer, &QTimer::timeout, this, &KcClassSchedule::slotClassProgressChanged);
    connect(&m_countDownTimer, &QTimer::timeout, this, &KcClassSchedule::slotClassCountTimer);
    setClock(KcSystemClock::instance());
}

void KcClassSchedule::setClock(KcSystemClock* clock)
{
    if (m_clock)
        disconnect(m_clock, nullptr, this, nullptr);
    m_clock = clock;
    if (m_clock)
        connect(m_clock, &KcSystemClock::signalClockJumped, this, &KcClassSchedule::slotClockJumped);
}

void KcClassSchedule::setClassData(const QJsonObject& record)
{
    bool ok = false;
    m_scType = record.value(QLatin1String(TypeKey)).toString().toInt(&ok, 10);
    if (!ok)
        m_scType = 0;
    m_start = recordTime(record, StartKey);
    m_end = recordTime(record, EndKey);
    // These defaults stand when the end is missing or unreadable: the class counts as started, and
    // arm() sets no timer.
    m_started = true;
    m_hasSchedule = false;

    const QString endText = record.value(QLatin1String(EndKey)).toString();
    if (endText.isEmpty())
        return;
    if (!m_end.isValid()) {
        qWarning().noquote() << "class schedule: the end time" << endText
                             << "is no time; the class runs without schedule";
        return;
    }
    m_hasSchedule = true;
    qDebug().noquote() << "class schedule: setClassData" << m_start.toString(QLatin1String(LogTimeFormat))
                       << m_end.toString(QLatin1String(LogTimeFormat));
    if (!m_start.isValid()) {
        qWarning().noquote() << "class schedule: the start time"
                             << record.value(QLatin1String(StartKey)).toString()
                             << "is no time; the class counts as started";
        return;
    }
    // Seconds are ignored: with a start of 10:00:30, a class entered at 10:00:05 has already
    // started. Type 2 keeps m_started true even ahead of its start, so it never emits
    // signalClassStarted().
    if (m_scType != RunningFromShowType)
        m_started = minuteOf(now()) >= minuteOf(m_start);
}

void KcClassSchedule::start()
{
    m_running = true;
    m_pendingOver = 0;
    m_starting = true;
    arm();
    m_starting = false;
}

void KcClassSchedule::stop()
{
    m_running = false;
    m_pendingOver = 0;
    m_minuteTimer.stop();
    m_countDownTimer.stop();
}

QString KcClassSchedule::countDownText(const QDateTime& now, const QDateTime& end)
{
    // With an end of 11:05:00, 10:50:00 gives "0 : 15 : 00" because the clock hours differ, while
    // 11:00:00 gives "05 : 00". countDown() passes no end that lies in the past.
    const qint64 left = end.toSecsSinceEpoch() - now.toSecsSinceEpoch();
    const int seconds = int(left % 60);
    const int minutes = int(left / 60 % 60);
    const QDateTime localNow = now.toLocalTime();
    const QDateTime localEnd = end.toLocalTime();
    if (localNow.date() == localEnd.date() && localNow.time().hour() == localEnd.time().hour())
        return formatTwoDigits(minutes) + QStringLiteral(" : ") + formatTwoDigits(seconds);
    return QString::number(left / SecondsPerHour) + QStringLiteral(" : ") + formatTwoDigits(minutes)
        + QStringLiteral(" : ") + formatTwoDigits(seconds);
}

void KcClassSchedule::slotClassProgressChanged()
{
    if (!m_running || !m_hasSchedule)
        return;
    // Remembered before the check, so that the tick that starts the class also shows the first
    // count-down at once.
    const bool wasStarted = m_started;
    checkMinute(unitOf(now().toMSecsSinceEpoch(), MinuteMs, true), true);
    // The check may have ended the class, or a slot may have called stop(); aiming again would
    // restart a stopped timer.
    if (!m_running)
        return;
    aimMinuteTick(true);
    if (!wasStarted && m_started) {
        countDown(wholeSecond(now(), false));
        aimCountDown(false);
    }
}

void KcClassSchedule::slotClassCountTimer()
{
    if (!m_running || !m_hasSchedule || !m_started)
        return;
    countDown(wholeSecond(now(), true));
    if (m_running)
        aimCountDown(true);
}

void KcClassSchedule::slotClockJumped()
{
    // The running timers were aimed by the old time, so both are set anew, and a start or end that
    // the jump passed over is acted on now.
    if (m_running)
        arm();
}

QDateTime KcClassSchedule::now() const
{
    return m_clock ? m_clock->currentLocal() : QDateTime::currentDateTime();
}

void KcClassSchedule::arm()
{
    m_minuteTimer.stop();
    m_countDownTimer.stop();
    if (!m_hasSchedule)
        return;
    // No reminders here: entering or jumping into the fifth minute before the end stays silent, as
    // only a regular tick sends them.
    checkMinute(minuteOf(now()), false);
    if (!m_running)
        return;
    aimMinuteTick(false);
    if (m_started) {
        countDown(wholeSecond(now(), false));
        if (m_running)
            aimCountDown(false);
    }
}

void KcClassSchedule::aimMinuteTick(bool afterTick)
{
    m_minuteTimer.start(msUntilNext(now().toMSecsSinceEpoch(), MinuteMs, afterTick));
}

void KcClassSchedule::aimCountDown(bool afterTick)
{
    m_countDownTimer.start(msUntilNext(now().toMSecsSinceEpoch(), SecondMs, afterTick));
}

void KcClassSchedule::checkMinute(qint64 minute, bool withReminders)
{
    // For an end of 11:00:30 the reminder is due in minute 10:55, and types other than 2 end at
    // the 11:00 tick. Reminders need an exact match, so a missed minute drops them, while start
    // and end use >= and are caught up later.
    if (m_started) {
        const qint64 end = minuteOf(m_end);
        if (withReminders && minute == end - ReminderEarlyMinutes)
            emit signalReminder(QLatin1String(ReminderEndIn5));
        else if (m_scType != RunningFromShowType && minute >= end)
            finishClass("the end time is reached");
        return;
    }
    const qint64 start = minuteOf(m_start);
    if (minute >= start)
        startClass();
    else if (withReminders && minute == start - ReminderEarlyMinutes)
        emit signalReminder(QLatin1String(ReminderStartIn5));
    else if (withReminders && minute == start - ReminderLateMinutes)
        emit signalReminder(QLatin1String(ReminderStartIn1));
}

void KcClassSchedule::startClass()
{
    m_started = true;
    qDebug().noquote() << "class schedule: the class starts at" << now().toString(QLatin1String(LogTimeFormat));
    emit signalClassStarted();
}

void KcClassSchedule::countDown(const QDateTime& now)
{
    const qint64 left = m_end.toSecsSinceEpoch() - now.toSecsSinceEpoch();
    // Type 2 ends when zero seconds are left. Other types still show zero and normally end by the
    // minute tick; a negative rest ends them here.
    if (left < 0 || (left == 0 && m_scType == RunningFromShowType)) {
        finishClass("the count-down ran out");
        return;
    }
    emit signalCountDown(countDownText(now, m_end));
}

void KcClassSchedule::finishClass(const char* reason)
{
    qDebug().noquote() << "class schedule: class over," << reason << "at"
                       << now().toString(QLatin1String(LogTimeFormat));
    // Must come before the ticket is taken, since stop() clears m_pendingOver. It also means that
    // slots of signalClassOver() find the schedule no longer running.
    stop();
    if (!m_starting) {
        emit signalClassOver();
        return;
    }
    // Ending the class switches screens; the switch to this one is not finished yet.
    m_pendingOver = ++m_overTickets;
    QMetaObject::invokeMethod(this, &KcClassSchedule::emitClassOver, Qt::QueuedConnection);
}

void KcClassSchedule::emitClassOver()
{
    // Zero means that stop() or start() cancelled the report, or that an earlier queued call has
    // already sent it.
    if (m_pendingOver == 0 || m_pendingOver != m_overTickets)
        return;
    m_pendingOver = 0;
    emit signalClassOver();
}
