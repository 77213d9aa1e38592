/*
 * Turns single readings of /proc into a memory trend per process. Names are followed first;
 * start() then sets the clock going and takes the first sample, and each later sample() adds a
 * reading to a process's current life, opening a new life when its pid changes. growth() works
 * only from these stored lives, so it can be asked after the processes are gone.
 */
#include "kcmemorysampler.h"

#include <QFile>

namespace {

double meanKb(const QList<qint64>& values)
{
    if (values.isEmpty())
        return 0;
    double sum = 0;
    for (qint64 value : values)
        sum += double(value);
    return sum / values.size();
}

} // namespace

void KcMemorySampler::follow(const QString& name, std::function<qint64()> pid)
{
    m_followed.append(Followed{name, std::move(pid), 0});
}

void KcMemorySampler::start()
{
    m_clock.start();
    m_starting = true;
    sample();
    m_starting = false;
}

// A process that has exited but was not yet reaped still has a status file, without a VmRSS line,
// and so gives -1 as well.
qint64 KcMemorySampler::residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void KcMemorySampler::sample()
{
    const qint64 now = m_clock.elapsed();
    m_lastSampleMs = now;
    for (Followed& followed : m_followed) {
        const qint64 pid = followed.pid();
        const qint64 kb = pid > 0 ? residentKb(pid) : -1;
        const qint64 current = kb >= 0 ? pid : 0;
        // A first appearance opens a life but adds no change line. An end seen at one sample and a
        // restart seen at a later one give one line together, since the restart finds lastPid 0.
        if (current != followed.lastPid) {
            if (followed.lastPid != 0)
                m_changes.append(QStringLiteral("%1: pid %2 ended after %3 s%4")
                                         .arg(followed.name)
                                         .arg(followed.lastPid)
                                         .arg(now / 1000)
                                         .arg(current ? QStringLiteral(", now pid %1").arg(current) : QString()));
            if (current != 0)
                m_lives.append(Life{followed.name, current, m_starting, {}});
            followed.lastPid = current;
        }
        if (current == 0)
            continue;
        // Searched from the newest, so a pid that the system hands out again goes to its latest
        // life.
        for (int i = m_lives.size() - 1; i >= 0; --i) {
            if (m_lives[i].name == followed.name && m_lives[i].pid == current) {
                m_lives[i].samples.append(Sample{now, kb});
                break;
            }
        }
    }
}

int KcMemorySampler::changesOf(const QString& name) const
{
    int count = 0;
    // The colon keeps a name from matching a longer one that begins with it.
    for (const QString& change : m_changes)
        count += change.startsWith(name + QLatin1Char(':')) ? 1 : 0;
    return count;
}

QList<KcMemorySampler::Growth> KcMemorySampler::growth() const
{
    const qint64 runEnd = m_lastSampleMs;
    QList<Growth> list;
    for (const Life& life : m_lives) {
        if (life.samples.size() < 4)
            continue;
        // A process there from the start is measured over the run's fifths; one started later
        // over its own life's.
        const bool ownLife = !life.fromStart;
        const qint64 from = ownLife ? life.samples.first().atMs : 0;
        const qint64 to = ownLife ? life.samples.last().atMs : runEnd;
        const qint64 fifth = (to - from) / 5;
        QList<qint64> first;
        QList<qint64> last;
        for (const Sample& sample : life.samples) {
            // In a run of 600000 ms a fifth is 120000: the first mean takes samples after 120000
            // up to 240000, the last those from 480000 on.
            if (sample.atMs > from + fifth && sample.atMs <= from + 2 * fifth)
                first.append(sample.kb);
            else if (sample.atMs >= to - fifth)
                last.append(sample.kb);
        }
        if (first.size() < 2 || last.size() < 2)
            continue;
        list.append(Growth{life.name, life.pid, meanKb(first), meanKb(last), ownLife});
    }
    return list;
}
