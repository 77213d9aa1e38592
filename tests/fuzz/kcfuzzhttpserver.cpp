#include "kcfuzzhttpserver.h"

#include "kcfuzzapp.h"

#include <QTcpSocket>

KcFuzzHttpServer::KcFuzzHttpServer(QObject* parent)
    : QTcpServer(parent)
{
    KC_FUZZ_CHECK(listen(QHostAddress::LocalHost, 0));
}

QString KcFuzzHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void KcFuzzHttpServer::incomingConnection(qintptr handle)
{
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    auto* request = new QByteArray;
    const QByteArray body = m_body;
    connect(socket, &QTcpSocket::readyRead, socket, [socket, request, body] {
        *request += socket->readAll();
        const int end = request->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Whatever the request carried (a form, a JSON body), it is answered once it is whole.
        const int lengthAt = request->toLower().indexOf("content-length:");
        const int length = lengthAt < 0 ? 0 : request->mid(lengthAt + 15, request->indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
        if (request->size() < end + 4 + length)
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
        delete request;
        socket->deleteLater();
    });
}
