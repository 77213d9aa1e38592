/*
 * Turns lines of text arriving on local sockets into messageReceived signals. Connections are
 * accepted once open() has succeeded, and each is then read line by line as data comes in. An
 * unknown name costs only its own line, while an overlong one ends the connection.
 */
#include "kcmessageendpoint.h"

#include "kcoslog.h"
#include "kcwindowmessages.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

KcMessageEndpoint::KcMessageEndpoint(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &KcMessageEndpoint::onNewConnection);
}

KcMessageEndpoint::~KcMessageEndpoint()
{
    m_server->close();
}

bool KcMessageEndpoint::open()
{
    const QString path = KcWindowMessages::endpointPath(QCoreApplication::applicationPid());
    if (path.isEmpty()) {
        qCWarning(lcKcOs) << "no runtime folder: no message endpoint";
        return false;
    }
    // A file left by an ended process with our id.
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        qCWarning(lcKcOs) << "cannot open the message endpoint" << path << m_server->errorString();
        return false;
    }
    return true;
}

void KcMessageEndpoint::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected, and no further signal need come
        // for it.
        readFrom(socket);
    }
}

void KcMessageEndpoint::readFrom(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        // At most a name and its line end (readLine keeps one byte for the terminating zero).
        const QByteArray line = socket->readLine(KcWindowMessages::MaxNameBytes + 2);
        // canReadLine() promised a line end, so a piece without one was cut at the limit and the
        // name is too long.
        if (!line.endsWith('\n')) {
            dropOverlong(socket);
            return;
        }
        const QByteArray name = line.chopped(1);
        if (KcWindowMessages::isKnownName(name))
            emit messageReceived(name);
        else
            qCWarning(lcKcOs) << "ignoring an unknown message of" << name.size() << "bytes";
    }
    // What remains has no line end yet. Exactly MaxNameBytes may still become a valid line; one
    // byte more cannot, and waiting on would let the buffer grow.
    if (socket->bytesAvailable() > KcWindowMessages::MaxNameBytes)
        dropOverlong(socket);
}

void KcMessageEndpoint::dropOverlong(QLocalSocket* socket)
{
    qCWarning(lcKcOs) << "message longer than" << KcWindowMessages::MaxNameBytes << "bytes: connection dropped";
    // abort() throws away the buffered bytes and leads to the disconnected signal, whose
    // deleteLater() keeps the socket object alive until readFrom() has returned.
    socket->abort();
}
