#pragma once

#include <QByteArray>
#include <QTcpServer>

// A loopback HTTP server that answers every request with the body it is given, so that a reply
// reaches the program's own HTTP client and whatever reads its answers. Connections are kept
// open between requests: a new TCP connection per input would cost more than the reply's reading.
class KcFuzzHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit KcFuzzHttpServer(QObject* parent = nullptr);

    void setBody(const QByteArray& body) { m_body = body; }
    QString url() const;

protected:
    void incomingConnection(qintptr handle) override;

private:
    QByteArray m_body;
};
