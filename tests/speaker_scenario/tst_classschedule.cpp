/*
 * Checks when a class counts as started, when reminders and the count-down come, and when the
 * class is over. A test clock is set to a chosen moment and a course record is handed to the
 * schedule; signal spies then count what it emits. Time moves in two ways: an announced clock
 * change, which the schedule reacts to itself, and a silent one, after which the test calls the
 * tick or count-down slot by hand. A few cases wait for the real timers, so their moments lie half
 * a second before the one that matters.
 */
#include "kcclassschedule.h"
#include "kcsystemclock.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Parses a moment in local time, with milliseconds, seconds or minutes as the finest part. A text
// that fits none of the formats, the empty one included, gives an invalid QDateTime, which
// recordText() relies on.
QDateTime local(const QString& text)
{
    for (const char* format : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm"}) {
        // The format must match the whole text, so "2026-03-10 10:05" fails the first two and is
        // read by the third, with zero seconds.
        const QDateTime time = QDateTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return QDateTime();
}

// A record time as the course record carries it; a text that is no time stays as it is.
QString recordText(const QString& text)
{
    const QDateTime time = local(text);
    // Seconds since the epoch as text, so milliseconds are dropped. "" and "soon" pass through
    // unchanged, which is how the cases for a missing or unreadable time are made.
    return time.isValid() ? QString::number(time.toSecsSinceEpoch()) : text;
}

QJsonObject record(const QString& type, const QString& start, const QString& end)
{
    return QJsonObject{{"sc_type", type}, {"sc_start_time", recordText(start)}, {"sc_end_time", recordText(end)}};
}

// What makes the schedule look at the time in endTriggers(): its minute slot, its count-down slot,
// or an announced change of the clock.
enum class Trigger { MinuteTick, CountDown, Jump };

} // namespace

// Lets Trigger be a test data column read by QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Trigger)

// The class schedule with a clock of the test's own, moved to the moments each case needs.
class TstClassSchedule : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_schedule.setClock(&m_clock); }
    // One schedule serves the whole run and this is called after each data row; timers still armed
    // from one row would otherwise fire in the next.
    void cleanup() { m_schedule.stop(); }
    void startState_data();
    void startState();
    void minuteTickStartsClass_data();
    void minuteTickStartsClass();
    void jumpReaimsMinuteTick_data();
    void jumpReaimsMinuteTick();
    void reminders_data();
    void reminders();
    void countDown_data();
    void countDown();
    void endTriggers_data();
    void endTriggers();
    void stoppedScheduleStaysQuiet();
    void enteredAroundTheEnd_data();
    void enteredAroundTheEnd();
    void stopCancelsTheQueuedClassOver();

private:
    // Declared before the schedule, and so destroyed after it, because the schedule is given its
    // address.
    KcSystemClock m_clock;
    KcClassSchedule m_schedule;

    // Moves the clock as time passing would: no jump is announced.
    void pass(const QString& to)
    {
        // Holds back the clock's signals while the time is set, so the schedule does not act by
        // itself and the test decides which slot sees the new time.
        QSignalBlocker blocker(&m_clock);
        m_clock.setTestTime(local(to));
    }
    void enter(const QString& now, const QJsonObject& classRecord)
    {
        // The time is set first, so the record is taken in at the moment the case names and not at
        // the time left by an earlier row.
        m_clock.setTestTime(local(now));
        m_schedule.setClassData(classRecord);
    }
};

void TstClassSchedule::startState_data()
{
    QTest::addColumn<QJsonObject>("classRecord");
    QTest::addColumn<bool>("hasSchedule");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("warned");

    // At 2026-03-10 10:00:20.
    QTest::newRow("no end time") << record("1", "2026-03-10 11:00", "") << false << true << false;
    // Type 2 counts as started though its start is still 40 minutes away.
    QTest::newRow("type 2 ahead") << record("2", "2026-03-10 11:00", "2026-03-10 12:00") << true << true << false;
    QTest::newRow("ahead") << record("1", "2026-03-10 10:01", "2026-03-10 11:00") << true << false << false;
    // The start is 39 seconds ahead but in the current minute, which is enough; in the row above,
    // 40 seconds ahead falls in the next minute and the class waits.
    QTest::newRow("this minute") << record("1", "2026-03-10 10:00:59", "2026-03-10 11:00") << true << true << false;
    QTest::newRow("passed") << record("1", "2026-03-10 09:00", "2026-03-10 11:00") << true << true << false;
    // This row and the next differ from "passed" and "ahead" in the date, so comparing the time of
    // day alone would give the wrong answer for both.
    QTest::newRow("tomorrow, earlier time of day") << record("1", "2026-03-11 09:00", "2026-03-11 10:00") << true << false << false;
    QTest::newRow("yesterday, later time of day") << record("0", "2026-03-09 11:00", "2026-03-10 12:00") << true << true << false;
    QTest::newRow("end no number") << record("1", "2026-03-10 11:00", "soon") << false << true << true;
    QTest::newRow("start no number") << record("1", "soon", "2026-03-10 11:00") << true << true << true;
    // Without a type the class waits for its start like type 1.
    QTest::newRow("no type") << QJsonObject{{"sc_start_time", recordText("2026-03-10 11:00")},
                                            {"sc_end_time", recordText("2026-03-10 12:00")}}
                             << true << false << false;
}

void TstClassSchedule::startState()
{
    QFETCH(QJsonObject, classRecord);
    QFETCH(bool, hasSchedule);
    QFETCH(bool, started);
    QFETCH(bool, warned);

    // Has to be announced before enter(), where the warning comes up. It also makes the row fail
    // if no such warning is printed.
    if (warned)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is no time"));
    enter("2026-03-10 10:00:20", classRecord);
    QCOMPARE(m_schedule.hasSchedule(), hasSchedule);
    QCOMPARE(m_schedule.isStarted(), started);

    // A running class counts down from the showing on; a waiting one or one without schedule not.
    QSignalSpy countDowns(&m_schedule, &KcClassSchedule::signalCountDown);
    m_schedule.start();
    QCOMPARE(countDowns.count(), hasSchedule && started ? 1 : 0);
}

void TstClassSchedule::minuteTickStartsClass_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start");

    // Half a second before the full minute keeps the real wait short; the later rows cross an hour
    // and a month end.
    QTest::newRow("10:04:59.5, class at 10:05") << "2026-03-10 10:04:59.500" << "2026-03-10 10:05";
    QTest::newRow("09:59:59.5, class at 10:00") << "2026-03-10 09:59:59.500" << "2026-03-10 10:00";
    QTest::newRow("before midnight, class at 00:00") << "2026-03-31 23:59:59.500" << "2026-04-01 00:00";
}

// Leaves the start to the schedule's own timer: the clock runs on from the set time and nothing is
// called by hand.
void TstClassSchedule::minuteTickStartsClass()
{
    QFETCH(QString, now);
    QFETCH(QString, start);

    enter(now, record("1", start, local(start).addSecs(3600).toString("yyyy-MM-dd hh:mm")));
    QVERIFY(!m_schedule.isStarted());
    QDateTime startedAt;
    // Destroyed before startedAt, as it is declared after it, which cuts the connection while the
    // captured variable still exists.
    QObject context;
    connect(&m_schedule, &KcClassSchedule::signalClassStarted, &context,
            [&] { startedAt = m_clock.currentLocal(); });
    QSignalSpy countDowns(&m_schedule, &KcClassSchedule::signalCountDown);
    m_schedule.start();
    QVERIFY(!startedAt.isValid());
    QTRY_VERIFY(startedAt.isValid());
    // A timer that fires a little early must not start the class before its minute has come.
    QVERIFY(startedAt >= local(start));
    QVERIFY(m_schedule.isStarted());
    QCOMPARE(countDowns.count(), 1);
    // The first count-down comes with the start itself and shows the full 3600 seconds.
    QCOMPARE(countDowns.first().first().toString(), QString("1 : 00 : 00"));
    // The next tick is aimed at the next full minute, the count-down at the next second.
    QList<int> remaining;
    for (const QTimer* timer : m_schedule.findChildren<QTimer*>()) {
        if (timer->isActive())
            remaining.append(timer->remainingTime());
    }
    // Sorting makes the order of the child timers irrelevant: the shorter wait is the count-down,
    // the longer one the minute tick.
    std::sort(remaining.begin(), remaining.end());
    QCOMPARE(remaining.size(), 2);
    QVERIFY(remaining.at(0) <= 1000);
    QVERIFY(remaining.at(1) > 50000 && remaining.at(1) <= 60000);
}

void TstClassSchedule::jumpReaimsMinuteTick_data()
{
    QTest::addColumn<QString>("jumpTo");
    QTest::addColumn<bool>("startedAtOnce");

    // The tick was aimed at 10:03:00. After the jump the start is half a second away, so a timer
    // left at its old 40 seconds would outlast the wait of QTRY_COMPARE.
    QTest::newRow("to just before the start") << "2026-03-10 10:04:59.500" << false;
    QTest::newRow("past the start") << "2026-03-10 10:07:30" << true;
}

// The clock is moved while the schedule waits 40 s for its next tick.
void TstClassSchedule::jumpReaimsMinuteTick()
{
    QFETCH(QString, jumpTo);
    QFETCH(bool, startedAtOnce);

    enter("2026-03-10 10:02:20", record("1", "2026-03-10 10:05", "2026-03-10 11:05"));
    QSignalSpy started(&m_schedule, &KcClassSchedule::signalClassStarted);
    m_schedule.start();
    // Set without a blocker, so the schedule hears of it. Past the start, the class has to begin
    // within this very call.
    m_clock.setTestTime(local(jumpTo));
    QCOMPARE(started.count(), startedAtOnce ? 1 : 0);
    QTRY_COMPARE(started.count(), 1);
}

void TstClassSchedule::reminders_data()
{
    QTest::addColumn<QString>("tickAt");
    QTest::addColumn<QString>("reminder"); // empty: none

    // For a class from 10:00 to 11:00.
    QTest::newRow("5 min before the start") << "2026-03-10 09:55" << "ID_CLASSSTART_BEFORE_5MIN";
    QTest::newRow("1 min before the start") << "2026-03-10 09:59" << "ID_CLASSSTART_BEFORE_1MIN";
    QTest::newRow("2 min before the start") << "2026-03-10 09:58" << "";
    QTest::newRow("5 min before the end") << "2026-03-10 10:55" << "ID_CLASSFINISH_REMIND";
    QTest::newRow("4 min before the end") << "2026-03-10 10:56" << "";
    // Same time of day as the first row, one date earlier: the distance to the start counts, not
    // the clock face.
    QTest::newRow("a day early") << "2026-03-09 09:55" << "";
}

void TstClassSchedule::reminders()
{
    QFETCH(QString, tickAt);
    QFETCH(QString, reminder);

    // Enters half a minute early, for example at 09:54:30 for a tick at 09:55, so the reminder is
    // due at the tick and not on entry.
    enter(local(tickAt).addSecs(-30).toString("yyyy-MM-dd hh:mm:ss"),
          record("1", "2026-03-10 10:00", "2026-03-10 11:00"));
    QSignalSpy reminders(&m_schedule, &KcClassSchedule::signalReminder);
    m_schedule.start();
    pass(tickAt);
    m_schedule.slotClassProgressChanged();
    QCOMPARE(reminders.count(), reminder.isEmpty() ? 0 : 1);
    if (!reminder.isEmpty())
        QCOMPARE(reminders.first().first().toString(), reminder);
}

void TstClassSchedule::countDown_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");

    // Both this row and "earlier hour, 90 s" have 90 seconds left, yet the hour part is missing
    // only here, where now and the end share the same clock hour of the same day.
    QTest::newRow("same hour") << "2026-03-10 11:28:30" << "2026-03-10 11:30:00" << "01 : 30";
    QTest::newRow("earlier hour, half an hour") << "2026-03-10 10:58:30" << "2026-03-10 11:30:00" << "0 : 31 : 30";
    QTest::newRow("earlier hour, 90 s") << "2026-03-10 10:58:30" << "2026-03-10 11:00:00" << "0 : 01 : 30";
    QTest::newRow("an hour and more") << "2026-03-10 09:58:30" << "2026-03-10 11:00:00" << "1 : 01 : 30";
    QTest::newRow("two hours") << "2026-03-10 09:00:00" << "2026-03-10 11:00:00" << "2 : 00 : 00";
    QTest::newRow("month end") << "2026-03-31 23:30:00" << "2026-04-01 00:30:00" << "1 : 00 : 00";
    // Hours run on past 24 instead of turning into days.
    QTest::newRow("two-day class") << "2026-03-10 10:00:00" << "2026-03-11 12:00:05" << "26 : 00 : 05";
    // The clock hour is the same but the date is not: 86490 seconds are left, shown as 24 hours, 1
    // minute and 30 seconds.
    QTest::newRow("same clock hour next day") << "2026-03-10 11:28:30" << "2026-03-11 11:30:00" << "24 : 01 : 30";
}

void TstClassSchedule::countDown()
{
    QFETCH(QString, now);
    QFETCH(QString, end);
    QFETCH(QString, text);

    // A start ten minutes back makes the class already running, so start() sends the first
    // count-down and the slot called below the second.
    enter(now, record("1", local(now).addSecs(-600).toString("yyyy-MM-dd hh:mm"), end));
    QSignalSpy countDowns(&m_schedule, &KcClassSchedule::signalCountDown);
    QSignalSpy over(&m_schedule, &KcClassSchedule::signalClassOver);
    m_schedule.start();
    // Puts the clock back to the exact moment, so real time spent since enter() cannot change the
    // text.
    pass(now);
    m_schedule.slotClassCountTimer();
    QCOMPARE(countDowns.count(), 2);
    QCOMPARE(countDowns.last().first().toString(), text);
    QCOMPARE(over.count(), 0);
}

void TstClassSchedule::endTriggers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("over");

    // For a class from 10:00 to 11:00, running since 10:30.
    QTest::newRow("minute tick at the end") << "1" << Trigger::MinuteTick << "2026-03-10 11:00" << true;
    QTest::newRow("minute tick a minute early") << "1" << Trigger::MinuteTick << "2026-03-10 10:59" << false;
    QTest::newRow("minute tick at the end, type 2") << "2" << Trigger::MinuteTick << "2026-03-10 11:00" << false;
    QTest::newRow("count-down at zero, type 2") << "2" << Trigger::CountDown << "2026-03-10 11:00" << true;
    QTest::newRow("count-down at zero") << "1" << Trigger::CountDown << "2026-03-10 11:00" << false;
    QTest::newRow("count-down below zero") << "1" << Trigger::CountDown << "2026-03-10 11:00:01" << true;
    QTest::newRow("count-down past zero, type 2") << "2" << Trigger::CountDown << "2026-03-10 11:00:01" << true;
    QTest::newRow("clock moved past the end") << "1" << Trigger::Jump << "2026-03-10 11:07" << true;
    QTest::newRow("clock moved within the class") << "1" << Trigger::Jump << "2026-03-10 10:50" << false;
}

void TstClassSchedule::endTriggers()
{
    QFETCH(QString, type);
    QFETCH(Trigger, trigger);
    QFETCH(QString, at);
    QFETCH(bool, over);

    enter("2026-03-10 10:30", record(type, "2026-03-10 10:00", "2026-03-10 11:00"));
    QSignalSpy classOver(&m_schedule, &KcClassSchedule::signalClassOver);
    m_schedule.start();
    // Each trigger is fired twice, to show that the end is announced once and not again.
    for (int i = 0; i < 2; ++i) {
        if (trigger == Trigger::Jump) {
            m_clock.setTestTime(local(at));
            continue;
        }
        pass(at);
        if (trigger == Trigger::MinuteTick)
            m_schedule.slotClassProgressChanged();
        else
            m_schedule.slotClassCountTimer();
    }
    QCOMPARE(classOver.count(), over ? 1 : 0);
    QCOMPARE(m_schedule.isRunning(), !over);
}

// Stopped (the screen hidden or being torn down), neither tick nor count-down nor a jump acts.
void TstClassSchedule::stoppedScheduleStaysQuiet()
{
    enter("2026-03-10 10:30", record("1", "2026-03-10 10:00", "2026-03-10 11:00"));
    m_schedule.start();
    m_schedule.stop();
    // The spies are attached after start(), which sends a count-down of its own for a running
    // class.
    QSignalSpy classOver(&m_schedule, &KcClassSchedule::signalClassOver);
    QSignalSpy countDowns(&m_schedule, &KcClassSchedule::signalCountDown);
    pass("2026-03-10 11:00:01");
    m_schedule.slotClassProgressChanged();
    m_schedule.slotClassCountTimer();
    m_clock.setTestTime(local("2026-03-10 11:05"));
    QCOMPARE(classOver.count(), 0);
    QCOMPARE(countDowns.count(), 0);
}

void TstClassSchedule::enteredAroundTheEnd_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("overAtOnce");

    // For a class from 08:00 to 08:45.
    QTest::newRow("after the end") << "1" << "2026-03-10 09:00" << true;
    // The end minute counts as over from its first second to its last, as 08:45:40 in the next row
    // shows.
    QTest::newRow("the end minute") << "1" << "2026-03-10 08:45" << true;
    QTest::newRow("the end minute, late in it") << "1" << "2026-03-10 08:45:40" << true;
    QTest::newRow("just before the end") << "1" << "2026-03-10 08:44:58" << false;
    QTest::newRow("after the end, type 2") << "2" << "2026-03-10 09:00" << true;
}

// Entered at or after its end, the class is over at once; but start() runs while the screen is
// being switched to, so the class over comes from the event loop, once.
void TstClassSchedule::enteredAroundTheEnd()
{
    QFETCH(QString, type);
    QFETCH(QString, now);
    QFETCH(bool, overAtOnce);

    enter(now, record(type, "2026-03-10 08:00", "2026-03-10 08:45"));
    QSignalSpy classOver(&m_schedule, &KcClassSchedule::signalClassOver);
    m_schedule.start();
    // Nothing may be emitted from inside start(); the schedule already reports itself as not
    // running before the signal arrives.
    QCOMPARE(classOver.count(), 0);
    if (overAtOnce) {
        QVERIFY(!m_schedule.isRunning());
        QTRY_COMPARE(classOver.count(), 1);
        // Gives a second, unwanted signal time to show up.
        QTest::qWait(50);
        QCOMPARE(classOver.count(), 1);
        return;
    }
    QVERIFY(m_schedule.isRunning());
    // Fifty milliseconds after 08:44:58 is still short of the end, so silence is right here.
    QTest::qWait(50);
    QCOMPARE(classOver.count(), 0);
    // Two seconds later the count-down runs out.
    pass("2026-03-10 08:45:01");
    m_schedule.slotClassCountTimer();
    QCOMPARE(classOver.count(), 1);
}

// The screen left before the queued class over came (or shown again): it does not come.
void TstClassSchedule::stopCancelsTheQueuedClassOver()
{
    enter("2026-03-10 09:00", record("1", "2026-03-10 08:00", "2026-03-10 08:45"));
    QSignalSpy classOver(&m_schedule, &KcClassSchedule::signalClassOver);
    // Leaves a class over waiting in the event loop, which stop() has to withdraw before the loop
    // runs again.
    m_schedule.start();
    m_schedule.stop();
    QTest::qWait(50);
    QCOMPARE(classOver.count(), 0);

    // Shown again after a later entry that runs: nothing of the earlier one comes.
    m_schedule.start();
    m_schedule.stop();
    // The new record has 15 minutes left, so a class over seen now could come only from the entry
    // before it.
    enter("2026-03-10 08:30", record("1", "2026-03-10 08:00", "2026-03-10 08:45"));
    m_schedule.start();
    QTest::qWait(50);
    QCOMPARE(classOver.count(), 0);
    QVERIFY(m_schedule.isRunning());
}

// The schedule needs an event loop for its timers but no widgets, so this runs without a display.
QTEST_GUILESS_MAIN(TstClassSchedule)
#include "tst_classschedule.moc"
