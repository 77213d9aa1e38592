/*
 * Follows processes by name and keeps, for every pid a name has had, a life of timed readings of
 * memory, threads, files and sockets. sample() drives it: it asks for each current pid, reads
 * /proc, notes an end or a change, and adds the reading to the newest matching life. settle() only
 * moves the point from which growth() measures a restarted life. Names must be followed before
 * start() for their processes to count as there from the start.
 */
#include "kcresourcesampler.h"

#include <QDir>
#include <QFile>

namespace {

double mean(const QList<qint64>& values)
{
    if (values.isEmpty())
        return 0;
    double sum = 0;
    for (qint64 value : values)
        sum += double(value);
    return sum / values.size();
}

// A "Name:   value ..." line of /proc/<pid>/status.
qint64 statusValue(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void KcResourceSampler::follow(const QString& name, std::function<qint64()> pid)
{
    m_followed.append(Followed{name, std::move(pid), 0});
}

void KcResourceSampler::start()
{
    m_clock.start();
    m_starting = true;
    sample();
    m_starting = false;
}

KcResourceSampler::Reading KcResourceSampler::read(qint64 pid)
{
    Reading reading;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return reading;
    const QByteArray text = status.readAll();
    // Without a VmRSS line, as for an exited process not yet reaped, this stays -1 and sample()
    // takes the process as gone, whatever the other measures say.
    reading.memoryKb = statusValue(text, "VmRSS:");
    reading.threads = statusValue(text, "Threads:");
    const QString folder = QStringLiteral("/proc/%1/fd/").arg(pid);
    reading.files = 0;
    reading.sockets = 0;
    // QDir::System is needed because the links of sockets and pipes point to no existing path, and
    // entryList() leaves such links out otherwise.
    for (const QString& fd : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        // symLinkTarget() gives an absolute path, with the folder put before "socket:[...]", hence
        // contains() and not startsWith(). A descriptor closed since the listing has an empty
        // target and counts as a file.
        if (QFile::symLinkTarget(folder + fd).contains(QLatin1String("socket:[")))
            ++reading.sockets;
        else
            ++reading.files;
    }
    return reading;
}

void KcResourceSampler::sample()
{
    const qint64 now = m_clock.elapsed();
    m_lastSampleMs = now;
    for (Followed& followed : m_followed) {
        const qint64 pid = followed.pid();
        const Reading reading = pid > 0 ? read(pid) : Reading();
        const qint64 current = reading.memoryKb >= 0 ? pid : 0;
        if (current != followed.lastPid) {
            if (followed.lastPid != 0)
                m_changes.append(QStringLiteral("%1: pid %2 ended after %3 s%4")
                                         .arg(followed.name)
                                         .arg(followed.lastPid)
                                         .arg(now / 1000)
                                         .arg(current ? QStringLiteral(", now pid %1").arg(current) : QString()));
            // Only the sample taken inside start() sees m_starting set; a life opened at any later
            // one counts as started during the run.
            if (current != 0)
                m_lives.append(Life{followed.name, current, m_starting, -1, {}});
            followed.lastPid = current;
        }
        if (current == 0)
            continue;
        for (int i = m_lives.size() - 1; i >= 0; --i) {
            if (m_lives[i].name == followed.name && m_lives[i].pid == current) {
                m_lives[i].samples.append(Sample{now, reading});
                break;
            }
        }
    }
}

// Marks the newest life of the name, so sample() must have seen the new pid first; before that,
// the newest life is still the earlier process's. An unknown name changes nothing, and for a life
// there from the start growth() ignores the mark.
void KcResourceSampler::settle(const QString& name)
{
    for (int i = m_lives.size() - 1; i >= 0; --i) {
        if (m_lives[i].name == name) {
            m_lives[i].settledAtMs = m_clock.elapsed();
            return;
        }
    }
}

int KcResourceSampler::changesOf(const QString& name) const
{
    int count = 0;
    for (const QString& change : m_changes)
        count += change.startsWith(name + QLatin1Char(':')) ? 1 : 0;
    return count;
}

QList<KcResourceSampler::Growth> KcResourceSampler::growth() const
{
    const qint64 runEnd = m_lastSampleMs;
    QList<Growth> list;
    for (const Life& life : m_lives) {
        if (life.samples.size() < 4)
            continue;
        // A process there from the start to the end is measured over the run's fifths; one started
        // later or ended before the end (a fault's) over its own life's.
        const qint64 from = life.fromStart ? 0 : life.settledAtMs >= 0 ? life.settledAtMs : life.samples.first().atMs;
        const qint64 to = life.samples.last().atMs;
        const bool ownLife = !life.fromStart || to < runEnd;
        // A life settled at 200000 ms and last sampled at 300000 has fifths of 20000: part 0 takes
        // samples after 220000 up to 240000, part 1 those from 280000 on. Samples from before the
        // settling fall in neither.
        const qint64 fifth = (to - from) / 5;
        QList<qint64> memory[2];
        QList<qint64> threads[2];
        QList<qint64> files[2];
        QList<qint64> sockets[2];
        for (const Sample& sample : life.samples) {
            int part = -1;
            if (sample.atMs > from + fifth && sample.atMs <= from + 2 * fifth)
                part = 0;
            else if (sample.atMs >= to - fifth)
                part = 1;
            if (part < 0)
                continue;
            memory[part].append(sample.reading.memoryKb);
            threads[part].append(sample.reading.threads);
            files[part].append(sample.reading.files);
            sockets[part].append(sample.reading.sockets);
        }
        // Every sample adds to all four measures at once, so the memory counts stand for the
        // others too.
        if (memory[0].size() < 2 || memory[1].size() < 2)
            continue;
        // Filled by position: the order must follow the fields of Growth, where a swap of the two
        // flags would still compile.
        list.append(Growth{life.name, life.pid, ownLife, to - from, life.fromStart, {mean(memory[0]), mean(memory[1])},
                           {mean(threads[0]), mean(threads[1])}, {mean(files[0]), mean(files[1])},
                           {mean(sockets[0]), mean(sockets[1])}});
    }
    return list;
}
