#pragma once

#include <QString>
#include <QThread>

class QTimer;

// The watchdog: on a thread of its own, checks every interval whether this classroom's program
// (the watched image name, a process of the same user with the same runtime root) still runs,
// and when it is gone emits signalKillProcess() once and stops checking.
class KcTimerThread : public QThread
{
    Q_OBJECT
public:
    KcTimerThread(const QString& watchedProgram, int intervalMs, QObject* parent = nullptr);
    ~KcTimerThread() override;

    // Ends the thread's event loop and waits for it.
    void stop();

    // Whether a process of this classroom with that image name runs; case-sensitive, ".exe"
    // optional.
    static bool isProcessRunning(const QString& imageName);

signals:
    void signalKillProcess();

protected:
    void run() override;

protected slots:
    void slotTimerOut();

private:
    const QString m_watchedProgram;
    const int m_intervalMs;
    QTimer* m_timer = nullptr; // lives on the watchdog thread, only while run() runs
};
