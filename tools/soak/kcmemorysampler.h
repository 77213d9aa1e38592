#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads the resident memory (VmRSS in /proc/<pid>/status) of the lesson's processes at each
// sample() and tells, per process, how it grew between the second and the last fifth of the run
// (the first holds the start-up: the whiteboard opening, caches and pools filling).
// A process is followed by a name and a function giving its current pid (0: none): a pid that
// changes is a new process of that name, and one that ends unasked is seen here first.
class KcMemorySampler
{
public:
    struct Growth
    {
        QString name;
        qint64 pid = 0;
        double firstKb = 0;  // mean over the second fifth
        double lastKb = 0;   // mean over the last fifth
        bool ownLife = false; // the process started during the run: the fifths are of its own life
        double ratio() const { return firstKb > 0 ? lastKb / firstKb - 1 : 0; }
    };

    void follow(const QString& name, std::function<qint64()> pid);
    void start();
    void sample();

    // Per process seen with at least two samples in the second and the last fifth of the sampled
    // time.
    QList<Growth> growth() const;
    // "name: pid a ended, pid b" lines for every change of pid or a process gone.
    QStringList pidChanges() const { return m_changes; }
    int changesOf(const QString& name) const;

    static qint64 residentKb(qint64 pid);

private:
    struct Sample
    {
        qint64 atMs;
        qint64 kb;
    };
    struct Life
    {
        QString name;
        qint64 pid = 0;
        bool fromStart = false; // there when the sampling started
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
