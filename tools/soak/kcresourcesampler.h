#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads the resident memory (VmRSS), the threads (Threads), and the open files and sockets
// (/proc/<pid>/fd) of the lesson's processes at each sample() and tells, per process, how each grew between the second
// and the last fifth of the run (the first holds the start-up: the whiteboard opening, caches and
// pools filling). A process is followed by a name and a function giving its current pid (0: none):
// a pid that changes is a new process of that name, and one that ends unasked is seen here first.
class KcResourceSampler
{
public:
    // One measure's means over the second and the last fifth.
    struct Means
    {
        double first = 0;
        double last = 0;
        double ratio() const { return first > 0 ? last / first - 1 : 0; }
    };
    struct Growth
    {
        QString name;
        qint64 pid = 0;
        bool ownLife = false; // the process started or ended during the run: the fifths are of its own life
        qint64 lifeMs = 0;    // how long it was sampled (from the run's start when it was there then)
        bool fromStart = false; // there when the sampling started
        Means memoryKb;
        Means threads;
        Means files;
        Means sockets;
    };

    void follow(const QString& name, std::function<qint64()> pid);
    void start();
    void sample();
    // The current process of that name, started during the run, has come through its start-up
    // (back in the lesson): its fifths begin here rather than at its first sample.
    void settle(const QString& name);

    // Per process seen with at least two samples in the second and the last fifth of the sampled
    // time (its own life's, when it started or ended during the run).
    QList<Growth> growth() const;
    // "name: pid a ended, pid b" lines for every change of pid or a process gone.
    QStringList pidChanges() const { return m_changes; }
    int changesOf(const QString& name) const;

    struct Reading
    {
        qint64 memoryKb = -1;
        qint64 threads = -1;
        qint64 files = -1;   // open descriptors that are no socket
        qint64 sockets = -1;
    };
    // memoryKb -1 when the process is gone.
    static Reading read(qint64 pid);

private:
    struct Sample
    {
        qint64 atMs;
        Reading reading;
    };
    struct Life
    {
        QString name;
        qint64 pid = 0;
        bool fromStart = false; // there when the sampling started
        qint64 settledAtMs = -1; // see settle()
        QList<Sample> samples;
    };
    struct Followed
    {
        QString name;
        std::function<qint64()> pid;
        qint64 lastPid = 0;
    };

    QList<Followed> m_followed;
    QList<Life> m_lives;
    QStringList m_changes;
    QElapsedTimer m_clock;
    bool m_starting = false;
    qint64 m_lastSampleMs = 0;
};
