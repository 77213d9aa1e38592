/*
 * Listens on loopback and answers over a minimal HTTP reading: bytes gather per connection until
 * the headers and the announced body are there, then that request is dropped and m_body is sent.
 * Method, path and request body are ignored.
 */
#include "kcfuzzhttpserver.h"

#include "kcfuzzapp.h"

#include <QTcpSocket>

#include <memory>

KcFuzzHttpServer::KcFuzzHttpServer(QObject* parent)
    : QTcpServer(parent)
{
    // Port 0 lets the system pick a free port, which url() then reports.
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
    // Shared with the lambda, so the buffer lives as long as the connection to readyRead.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        *request += socket->readAll();
        // Each whole request (a form, a JSON body, or none) gets the body set at that moment.
        for (;;) {
            const int end = request->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = request->left(end).toLower();
            const int lengthAt = head.indexOf("content-length:");
            // Stays -1 when Content-Length is the last header, as head stops before the blank
            // line.
            const int lengthEnd = head.indexOf("\r\n", lengthAt);
            const int length = lengthAt < 0
                    ? 0
                    : head.mid(lengthAt + 15, (lengthEnd < 0 ? head.size() : lengthEnd) - lengthAt - 15).trimmed().toInt();
            // With end 80 and length 12, 96 bytes are needed; fewer wait for the next readyRead.
            if (request->size() < end + 4 + length)
                return;
            request->remove(0, end + 4 + length);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
