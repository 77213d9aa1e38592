#pragma once

#include <QList>
#include <QString>

// When an IM client was connected to the broker: a classroom's read from the client's own log file
// (its "connected to the broker" and "lost the broker connection" lines), or told as it happens.
class KcConnectionLog
{
public:
    // The IM log of the classroom program whose program-data root is dataRoot.
    static QString pathFor(const QString& dataRoot);

    // Reads the file again; false when it cannot be read.
    bool load(const QString& path);
    void add(qint64 atMs, bool connected) { m_changes.append(Change{atMs, connected}); }

    // Whether the client was connected all through [fromMs - settleMs, toMs] (milliseconds since
    // the epoch).
    bool connectedThrough(qint64 fromMs, qint64 toMs, qint64 settleMs) const;
    int connectionCount() const;

private:
    struct Change
    {
        qint64 atMs;
        bool connected;
    };
    QList<Change> m_changes;
};
