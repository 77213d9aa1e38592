#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <thread>

// A Daytime service (RFC 867) over TCP: each connection gets the current UTC time as one line,
// in the usual "JJJJJ YY-MM-DD HH:MM:SS TT L H msADV UTC(...) OTM" layout, and is closed.
// Serves on a thread of its own until stopped.
class KcDaytimeService
{
public:
    KcDaytimeService() = default;
    ~KcDaytimeService();
    KcDaytimeService(const KcDaytimeService&) = delete;
    KcDaytimeService& operator=(const KcDaytimeService&) = delete;

    // Listens on address:port (0 picks a free port) and starts serving. Returns the bound port,
    // or 0 with *error set.
    int start(const QString& address, int port, QString* error);
    void stop();

    // The reply for one moment, line end included.
    static QByteArray replyFor(const QDateTime& utc);

private:
    void serve();

    int m_listener = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
