#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class KcHandOverSegment;

// Hands a record over to the screen-share program of this classroom: starts it with the record
// as its argument, or, when it already runs, writes the record into the segment "data" and posts
// it "ZQT_SCREENSHARE_INIT". Waits at most the given bound for the program's endpoint.
class KcScreenShareLauncher
{
public:
    explicit KcScreenShareLauncher(int waitMs);
    ~KcScreenShareLauncher();

    // True once the record is handed over.
    bool handOver(const QByteArray& recordText);

    // Posts "ZQT_SCREENSHARE_STOP" to every endpoint; returns how many took it.
    static int broadcastStop();

private:
    bool startProgram(const QByteArray& recordText);
    bool feedRunning(qint64 pid, const QByteArray& recordText);

    int m_waitMs;
    // Created by the first hand-over to a running program, kept for the engine's life.
    std::unique_ptr<KcHandOverSegment> m_segment;
};
