#pragma once

#include <QProcess>
#include <QString>

// Runs a real RTSP server (GStreamer's, through tests/support/kcrtspserver.py) on a free loopback
// port for the life of the object. Mounts "h264" (854x480), "jpeg" (4:2:2, 1280x720) and "audio";
// the pictures show four quadrants: top left white, top right black, bottom left red, bottom
// right blue. "h264-turned" is "h264" turned half a turn (top left blue, top right red, bottom
// left black, bottom right white), a second stream to tell from the first.
class KcRtspServer
{
public:
    KcRtspServer();
    ~KcRtspServer();

    // Starts the server and waits, at most timeoutMs, for its "listening on" line.
    bool start(int timeoutMs = 10000);
    // Ends the server (SIGTERM, then a kill); also wakes a frozen one.
    void stop();
    // Ends it at once (SIGKILL): its connections drop.
    void kill();
    // Stops (SIGSTOP) and wakes (SIGCONT) the process: its connections stay open but silent.
    void freeze();
    void thaw();

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    quint16 port() const { return m_port; }
    // rtsp://127.0.0.1:<port>/<mount>
    QString url(const QString& mount) const;
    QString errorString() const { return m_error; }

    static QString scriptPath();

private:
    void signal(int number);

    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
