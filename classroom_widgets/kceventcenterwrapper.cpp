/*
 * Collects stroke commands from many threads and sends them on in batches from its own thread.
 * postStrokeCommand() starts the thread when needed, queues the command and wakes run(), which
 * asks the pacer when to send. m_mutex guards the queue, while m_runMutex guards starting and
 * stopping and is taken first where both are held. Other calls are forwarded directly and do
 * nothing while no target is set.
 */
#include "kceventcenterwrapper.h"

#include "kcelapsedbatchclock.h"
#include "kcstrokecommandconstants.h"

#include <QDebug>
#include <QJsonArray>
#include <QMetaType>

// The pacer borrows the clock, so m_clock has to stay declared before m_pacer.
KcEventCenterWrapper::KcEventCenterWrapper(std::unique_ptr<IKcBatchClock> clock)
    : m_clock(clock ? std::move(clock) : std::make_unique<KcElapsedBatchClock>())
    , m_pacer(m_clock.get())
{
    // Lets the stroke controller's slots be reached through queued connections.
    qRegisterMetaType<QVector<QJsonObject>>("QVector<QJsonObject>");
}

// Stops here, while the queue, mutexes and pacer that run() uses still exist; a QThread must not
// be destroyed while running.
KcEventCenterWrapper::~KcEventCenterWrapper()
{
    stop();
}

QObject* KcEventCenterWrapper::getObject()
{
    // The atomic is read once, so the null check and the call use the same pointer even if
    // setTarget() runs in between.
    IKcEventCenter* target = m_target;
    return target ? target->getObject() : nullptr;
}

void KcEventCenterWrapper::postStrokeCommand(const QJsonObject& command)
{
    {
        QMutexLocker running(&m_runMutex);
        if (!isRunning()) {
            // Cleared before the start; after an earlier stop() the new run() would otherwise end
            // at once.
            m_stopRequested = false;
            start(QThread::InheritPriority);
        }
    }
    QMutexLocker lock(&m_mutex);
    m_queue.append(command);
    m_posted.wakeOne();
}

void KcEventCenterWrapper::setWebDataCommunite(IKcWebDataCommunite* service)
{
    if (IKcEventCenter* target = m_target)
        target->setWebDataCommunite(service);
}

void KcEventCenterWrapper::setNetStrokeController(IKcNetStrokeController* controller)
{
    if (IKcEventCenter* target = m_target)
        target->setNetStrokeController(controller);
}

void KcEventCenterWrapper::requestHistoryData()
{
    if (IKcEventCenter* target = m_target)
        target->requestHistoryData();
}

void KcEventCenterWrapper::requestWholeHistory()
{
    if (IKcEventCenter* target = m_target)
        target->requestWholeHistory();
}

void KcEventCenterWrapper::enterCourseRoom()
{
    if (IKcEventCenter* target = m_target)
        target->enterCourseRoom();
}

void KcEventCenterWrapper::exitCourseRoom()
{
    if (IKcEventCenter* target = m_target)
        target->exitCourseRoom();
}

IKcNetStrokeController* KcEventCenterWrapper::getNetStrokeController()
{
    return nullptr;
}

void KcEventCenterWrapper::setNetWorkStateMonitor(IKcNetWorkStateMonitor*)
{
}

void KcEventCenterWrapper::setNetCanvasOpen(bool)
{
}

void KcEventCenterWrapper::setTarget(IKcEventCenter* target)
{
    m_target = target;
}

int KcEventCenterWrapper::stop()
{
    // Held until wait() returns, so a concurrent post waits and then starts a fresh thread.
    QMutexLocker running(&m_runMutex);
    if (!isRunning())
        return 1;
    m_stopRequested = true;
    {
        // run() tests the flag under this mutex, so taking it ensures the thread is either already
        // waiting or will still see the flag. Without it the wake-up could be lost.
        QMutexLocker lock(&m_mutex);
        m_posted.wakeAll();
    }
    wait();
    return 0;
}

// Holds m_mutex except while waiting on m_posted.
void KcEventCenterWrapper::run()
{
    QMutexLocker lock(&m_mutex);
    m_pacer.begin();
    while (!m_stopRequested) {
        // After an idle cycle a queued command goes at once, even one whose wake-up came
        // before this wait (a post that started the thread).
        if (!(m_pacer.idle() && !m_queue.isEmpty()))
            m_posted.wait(&m_mutex, static_cast<unsigned long>(m_pacer.waitMs()));
        if (m_stopRequested)
            break;
        // A refused cycle leaves the queue as it is, so its commands go out with a later batch.
        if (!m_pacer.cycle(m_queue.size()))
            continue;
        QJsonArray commands;
        for (const QJsonObject& command : qAsConst(m_queue))
            commands.append(command);
        QJsonObject batch;
        batch.insert(QLatin1String(KcStrokeCommandConstants::KeyCmdArr), commands);
        // Posting threads are blocked during this call, and m_mutex is not recursive: the target
        // must not post back to this wrapper from within it.
        handOverBatch(batch);
        m_queue.clear(); // keeps the capacity
    }
}

void KcEventCenterWrapper::handOverBatch(const QJsonObject& batch)
{
    IKcEventCenter* target = m_target;
    if (!target) {
        qWarning() << "KcEventCenterWrapper: no event centre set, a batch of"
                   << batch.value(KcStrokeCommandConstants::KeyCmdArr).toArray().size() << "commands is dropped";
        return;
    }
    target->postStrokeCommand(batch);
}
