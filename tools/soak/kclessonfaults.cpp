/*
 * Breaks and restores parts of the lesson rig on request and keeps the times, so that a moment of
 * the run can be compared with the outages. For the broker and the back end, the kill notes the
 * start and a successful restart notes the end, so the calls belong in pairs. brokerDownAt()
 * considers the finished broker outages and one still open.
 */
#include "kclessonfaults.h"

#include "kclessonrig.h"
#include "kcsoakconstants.h"

#include <QDateTime>
#include <QFile>

#include <csignal>

#include <sys/types.h>

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

KcLessonFaults::KcLessonFaults(KcLessonRig* rig)
    : m_rig(rig)
{
}

bool KcLessonFaults::killBroker(QString* error)
{
    KcMosquitto& broker = m_rig->broker();
    if (!broker.isRunning()) {
        *error = QStringLiteral("the broker was not running when it was to be killed");
        return false;
    }
    QFile pidFile(broker.pidFile());
    const qint64 pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
    // Taken before the signal, so the outage includes the moment of the kill.
    m_brokerKilledAtMs = now();
    // An unreadable pid file gives 0, and kill() with 0 would signal this program's own process
    // group.
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    // Reaps the killed broker; one that was not found by its pid file is ended here instead.
    broker.stop();
    return true;
}

bool KcLessonFaults::restartBroker(QString* error)
{
    KcMosquitto& broker = m_rig->broker();
    if (!broker.start()) {
        *error = QStringLiteral("the broker did not start again: ") + broker.errorString();
        return false;
    }
    // Appended only after a successful start; until then the outage counts as open.
    m_brokerOutages.append({m_brokerKilledAtMs, now()});
    return true;
}

bool KcLessonFaults::setServiceRefusing(bool refusing, QString* error)
{
    for (const char* route : KcSoak::ServiceRoutes) {
        const bool armed = refusing ? m_rig->services().armFault(QLatin1String(route), QStringLiteral("refuse"), -1)
                                    : m_rig->services().armFault(QLatin1String(route), QStringLiteral("none"), 0);
        if (!armed) {
            *error = QStringLiteral("the whiteboard service did not take the fault for %1").arg(QLatin1String(route));
            return false;
        }
    }
    // Reached only when each route took the change, so a failed call leaves the noted times alone.
    if (refusing)
        m_serviceOutage.first = now();
    else
        m_serviceOutage.second = now();
    return true;
}

void KcLessonFaults::killBackEnd()
{
    m_backEndOutage.first = now();
    m_rig->services().kill();
}

bool KcLessonFaults::restartBackEnd(QString* error)
{
    if (!m_rig->services().restart()) {
        *error = QStringLiteral("the back end did not start again: ") + m_rig->services().errorString();
        return false;
    }
    m_backEndOutage.second = now();
    return true;
}

qint64 KcLessonFaults::killListenerCanvas()
{
    const qint64 pid = m_rig->listener().canvasPid();
    if (pid > 0) {
        m_canvasKilledAtMs = now();
        ::kill(pid_t(pid), SIGKILL);
    }
    // Zero or less tells the caller that nothing was killed.
    return pid;
}

bool KcLessonFaults::brokerDownAt(qint64 fromMs, qint64 toMs) const
{
    for (const auto& outage : m_brokerOutages) {
        // Both ends count: an outage from 100 to 200 meets a span from 200 to 300, but not one
        // from 201.
        if (outage.first <= toMs && outage.second >= fromMs)
            return true;
    }
    // A kill time that is not the start of the last finished outage belongs to one still open,
    // which covers everything from the kill onwards.
    return m_brokerKilledAtMs > 0 && m_brokerKilledAtMs <= toMs
           && (m_brokerOutages.isEmpty() || m_brokerOutages.last().first != m_brokerKilledAtMs);
}
