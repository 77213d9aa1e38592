#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <memory>

class QTcpSocket;

// A TCP relay on a free loopback port in front of a real server (the broker), for tests that need
// a network that is slow or gone for one client: what passes can be held back for a time in
// either direction, in order, and the relay can drop every connection and refuse new ones for a
// while, as a cable pulled out would. Runs on the event loop of the thread that made it.
class KcFaultProxy : public QObject
{
    Q_OBJECT
public:
    KcFaultProxy(const QHostAddress& targetHost, quint16 targetPort, QObject* parent = nullptr);
    ~KcFaultProxy() override;

    bool start();
    quint16 port() const;

    // Bytes from the client reach the server delayMs later (and the other way round); order kept.
    void setUpstreamDelay(int delayMs) { m_upDelayMs = delayMs; }
    void setDownstreamDelay(int delayMs) { m_downDelayMs = delayMs; }
    // Drops every connection at once and refuses new ones until up() (the client retries).
    void down();
    void up();
    bool isUp() const { return m_up; }
    int connections() const { return int(m_links.size()); }

private:
    struct Chunk
    {
        qint64 dueMs = 0;
        QByteArray bytes;
    };
    struct Link
    {
        QTcpSocket* client = nullptr;
        QTcpSocket* server = nullptr;
        std::deque<Chunk> toServer;
        std::deque<Chunk> toClient;
        bool serverConnected = false;
    };

    void onNewConnection();
    void forward(Link* link);
    void closeLink(Link* link);
    void scheduleFlush();
    qint64 nowMs() const;

    QHostAddress m_targetHost;
    quint16 m_targetPort = 0;
    QTcpServer m_server;
    QList<Link*> m_links;
    QTimer m_flushTimer;
    int m_upDelayMs = 0;
    int m_downDelayMs = 0;
    bool m_up = true;
};
