#pragma once

#include "kcscenariospeaker_global.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

class KcSystemClock;

// Follows the schedule of one class from its course record: whether the class has started, the
// minute tick that starts and ends it and reminds of both, and the count-down of the time left.
// It shows nothing; the teaching window turns its signals into the label, toasts and the class end.
// Times are full local date-times compared at minute precision; the count-down is the real time left.
class KCSCENARIOSPEAKER_EXPORT KcClassSchedule : public QObject
{
    Q_OBJECT
public:
    explicit KcClassSchedule(QObject* parent = nullptr);

    // The clock to go by; the process's clock unless a test hands its own. Not owned.
    void setClock(KcSystemClock* clock);

    // Reads "sc_type", "sc_start_time" and "sc_end_time" and decides whether the class has started.
    void setClassData(const QJsonObject& record);

    // Runs the minute tick and, once the class runs, the count-down (the window is shown). A class
    // found over at once (entered after its end) is reported from the event loop, not from inside
    // start(): the screen that calls it is still being switched to.
    void start();
    // Silences both (the window is hidden or the class is being torn down).
    void stop();

    bool hasSchedule() const { return m_hasSchedule; }
    bool isStarted() const { return m_started; }
    bool isRunning() const { return m_running; }
    int scType() const { return m_scType; }
    QDateTime startTime() const { return m_start; }
    QDateTime endTime() const { return m_end; }

    // The count-down text for `now` (whole seconds) and `end`: "mm : ss" while both share date and
    // clock hour, else "H : mm : ss" with H the whole hours left.
    static QString countDownText(const QDateTime& now, const QDateTime& end);

signals:
    // The waiting class reached its start time.
    void signalClassStarted();
    // The remaining time, once a second while the class runs.
    void signalCountDown(const QString& text);
    // A reminder is due: its text id ("ID_CLASSSTART_BEFORE_5MIN", "ID_CLASSSTART_BEFORE_1MIN",
    // "ID_CLASSFINISH_REMIND").
    void signalReminder(const QString& textId);
    // The class reached its end; sent once, after which the schedule stops.
    void signalClassOver();

public slots:
    // The minute tick, due at each full minute.
    void slotClassProgressChanged();
    // The count-down, due at each full second.
    void slotClassCountTimer();

private slots:
    void slotClockJumped();

private:
    QDateTime now() const;
    // Starts both from the current time: at once what is due now, then at the next full minute
    // and second.
    void arm();
    // `afterTick`: the timer just fired near a full minute or second, which counts as reached.
    void aimMinuteTick(bool afterTick);
    void aimCountDown(bool afterTick);
    // Start and end at the given minute; reminders only on a regular tick.
    void checkMinute(qint64 minute, bool withReminders);
    void startClass();
    void countDown(const QDateTime& now);
    void finishClass(const char* reason);
    void emitClassOver();

    QPointer<KcSystemClock> m_clock;
    int m_scType = 0;
    bool m_hasSchedule = false;
    bool m_started = true;
    bool m_running = false;
    QDateTime m_start;
    QDateTime m_end;
    // Set while start() arms: a class over found then is queued.
    bool m_starting = false;
    // The queued class over still due; stop() and start() cancel it.
    quint64 m_pendingOver = 0;
    quint64 m_overTickets = 0;
    QTimer m_minuteTimer{this};
    QTimer m_countDownTimer{this};
};
