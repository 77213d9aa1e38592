#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class KcHandOverSegment;

// Hands a record over to the screen-share program of this classroom: starts it with the record
// as its argument, or, when it already runs, writes the record into the segment "data" and posts
// it "ZQT_SCREENSHARE_INIT". Waits for the program's endpoint at most the configured bound.
class KcScreenShareLauncher
{
public:
    KcScreenShareLauncher();
    ~KcScreenShareLauncher();

    // The bound on waiting for a running program's endpoint: the application's setting when it
    // is a whole number of milliseconds within range, else the default.
    static int configuredWaitMs();

    // True once the record is handed over.
    bool handOver(const QByteArray& recordText);

    // Posts "ZQT_SCREENSHARE_STOP" to every endpoint; returns how many took it.
    static int broadcastStop();

private:
    bool startProgram(const QByteArray& recordText);
    bool feedRunning(qint64 pid, const QByteArray& recordText);

    int m_waitMs = 0;
    // Created by the first hand-over to a running program, kept for the engine's life.
    std::unique_ptr<KcHandOverSegment> m_segment;
};
