/*
 * Looks for the watched program from a timer on a separate thread until the program is missing or
 * stop() ends the thread.
 */
#include "kctimerthread.h"

#include "kcsiblingprocess.h"

#include <QDebug>
#include <QTimer>

#include <memory>

KcTimerThread::KcTimerThread(const QString& watchedProgram, int intervalMs, QObject* parent)
    : QThread(parent)
    , m_watchedProgram(watchedProgram)
    , m_intervalMs(intervalMs)
{
}

KcTimerThread::~KcTimerThread()
{
    stop();
}

void KcTimerThread::stop()
{
    // Has to be called from another thread, since a thread cannot wait for itself; repeated calls
    // do no harm.
    quit();
    wait();
}

bool KcTimerThread::isProcessRunning(const QString& imageName)
{
    return KcSiblingProcess::find(imageName) != 0;
}

void KcTimerThread::run()
{
    // Created here, so that it belongs to this thread; gone when the loop ends.
    auto timer = std::make_unique<QTimer>();
    m_timer = timer.get();
    timer->setInterval(m_intervalMs);
    // This object lives on the thread that created it, so a default connection would run the check
    // there. Direct keeps it on the watchdog thread, where m_timer may be stopped.
    connect(timer.get(), &QTimer::timeout, this, &KcTimerThread::slotTimerOut, Qt::DirectConnection);
    timer->start();
    exec();
    m_timer = nullptr;
}

void KcTimerThread::slotTimerOut()
{
    if (isProcessRunning(m_watchedProgram))
        return;
    qInfo().noquote() << m_watchedProgram << "of this classroom is gone; the canvas program ends";
    m_timer->stop();
    emit signalKillProcess();
}
