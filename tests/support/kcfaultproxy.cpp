/*
 * Relays bytes between each accepted client and its own connection to the target. Data read from
 * one side is stamped with a due time and queued in its Link; forward writes what is due, and a
 * single timer shared by all links wakes for the earliest chunk left. When either side ends,
 * closeLink removes the pair, and bytes still queued are dropped.
 */
#include "kcfaultproxy.h"

#include <QDateTime>
#include <QTcpSocket>

KcFaultProxy::KcFaultProxy(const QHostAddress& targetHost, quint16 targetPort, QObject* parent)
    : QObject(parent)
    , m_targetHost(targetHost)
    , m_targetPort(targetPort)
{
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] {
        for (Link* link : qAsConst(m_links))
            forward(link);
        scheduleFlush();
    });
    connect(&m_server, &QTcpServer::newConnection, this, &KcFaultProxy::onNewConnection);
}

KcFaultProxy::~KcFaultProxy()
{
    m_server.close();
    while (!m_links.isEmpty())
        closeLink(m_links.first());
}

bool KcFaultProxy::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 KcFaultProxy::port() const
{
    return m_server.serverPort();
}

qint64 KcFaultProxy::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

void KcFaultProxy::down()
{
    m_up = false;
    // closeLink takes the link out of the list, which is what ends this loop.
    while (!m_links.isEmpty())
        closeLink(m_links.first());
}

void KcFaultProxy::up()
{
    m_up = true;
}

void KcFaultProxy::onNewConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        // The listener stays open while down, so a client's connection is accepted and then reset
        // at once; the port number is kept for when up() is called.
        if (!m_up) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto* link = new Link;
        link->client = client;
        link->server = new QTcpSocket(this);
        m_links.append(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] {
            // The delay is fixed on arrival: bytes read at 1000 with a delay of 200 are due at
            // 1200, whatever is set later.
            link->toServer.push_back(Chunk{nowMs() + m_upDelayMs, link->client->readAll()});
            forward(link);
            scheduleFlush();
        });
        connect(link->server, &QTcpSocket::readyRead, this, [this, link] {
            link->toClient.push_back(Chunk{nowMs() + m_downDelayMs, link->server->readAll()});
            forward(link);
            scheduleFlush();
        });
        connect(link->server, &QTcpSocket::connected, this, [this, link] {
            // Client bytes may arrive before the target is connected; they stay queued until this
            // flag lets forward write them.
            link->serverConnected = true;
            forward(link);
        });
        // Either side gone: both go, as across a real connection.
        connect(client, &QTcpSocket::disconnected, this, [this, link] { closeLink(link); });
        connect(link->server, &QTcpSocket::disconnected, this, [this, link] { closeLink(link); });
        // A failed connection attempt does not emit disconnected, so without this the client would
        // hang on a dead link.
        connect(link->server, &QTcpSocket::errorOccurred, this, [this, link] { closeLink(link); });
        link->server->connectToHost(m_targetHost, m_targetPort);
    }
}

void KcFaultProxy::forward(Link* link)
{
    const qint64 now = nowMs();
    // Only the front is tested, which keeps the order when a delay is lowered: a chunk due at 1050
    // waits behind one due at 1200.
    while (link->serverConnected && !link->toServer.empty() && link->toServer.front().dueMs <= now) {
        link->server->write(link->toServer.front().bytes);
        link->toServer.pop_front();
    }
    while (!link->toClient.empty() && link->toClient.front().dueMs <= now) {
        link->client->write(link->toClient.front().bytes);
        link->toClient.pop_front();
    }
}

void KcFaultProxy::scheduleFlush()
{
    qint64 next = -1;
    for (const Link* link : qAsConst(m_links)) {
        if (!link->toServer.empty())
            next = next < 0 ? link->toServer.front().dueMs : qMin(next, link->toServer.front().dueMs);
        if (!link->toClient.empty())
            next = next < 0 ? link->toClient.front().dueMs : qMin(next, link->toClient.front().dueMs);
    }
    if (next < 0)
        return;
    // An overdue chunk gives 0, and a wait is cut to a minute; the timer's handler then schedules
    // the rest.
    m_flushTimer.start(int(qBound<qint64>(0, next - nowMs(), 60000)));
}

void KcFaultProxy::closeLink(Link* link)
{
    // A link already removed is ignored, and its pointer is not touched.
    if (!m_links.removeOne(link))
        return;
    for (QTcpSocket* socket : {link->client, link->server}) {
        // Disconnect first, since abort can emit disconnected and re-enter this function. The
        // sockets are deleted later because one of them may be emitting the signal that led here.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    delete link;
}
