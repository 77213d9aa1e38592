/*
 * Connects the socket's own signals to its slots, so that incoming bytes leave as sigMessage while
 * connection, state and error changes are only logged.
 */
#include "kctcpsocket.h"

#include <QLoggingCategory>
#include <QMetaType>

namespace {
Q_LOGGING_CATEGORY(lcKcTcpSocket, "kc.androiddev")
}

KcTcpSocket::KcTcpSocket(QObject* parent)
    : QTcpSocket(parent)
{
    // Queued connections can carry these types only once they are registered under their names.
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    connect(this, &QTcpSocket::connected, this, &KcTcpSocket::onConnected);
    connect(this, &QTcpSocket::readyRead, this, &KcTcpSocket::onReadyRead);
    connect(this, &QTcpSocket::stateChanged, this, &KcTcpSocket::onStateChanged);
    connect(this, &QAbstractSocket::errorOccurred, this, &KcTcpSocket::onError);
}

KcTcpSocket::~KcTcpSocket()
{
    // QAbstractSocket's destructor still reports the closing state; by then this part of the
    // object is gone, so its slots must no longer be reached.
    disconnect(this, nullptr, this, nullptr);
}

void KcTcpSocket::onConnected()
{
    qCInfo(lcKcTcpSocket) << "connected to the companion device at" << peerAddress().toString() << "port" << peerPort();
}

void KcTcpSocket::onReadyRead()
{
    if (bytesAvailable() <= 0)
        return;
    // TCP keeps no message borders: one read may hold part of a message or several at once.
    // readAll empties the buffer, so the receiver must keep any incomplete rest itself.
    emit sigMessage(readAll());
}

void KcTcpSocket::onStateChanged(QAbstractSocket::SocketState state)
{
    qCDebug(lcKcTcpSocket) << "companion-device socket state" << state;
}

void KcTcpSocket::onError(QAbstractSocket::SocketError error)
{
    qCWarning(lcKcTcpSocket) << "companion-device socket error" << error << ":" << errorString();
}
