#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QByteArray>
#include <QTcpSocket>

// The TCP connection to the companion device; hands on every read, the manager splits it into messages.
class KcTcpSocket : public QTcpSocket
{
    Q_OBJECT
public:
    explicit KcTcpSocket(QObject* parent = nullptr);
    ~KcTcpSocket() override;

signals:
    // The bytes of one read.
    void sigMessage(QByteArray messge);

public slots:
    void onConnected();
    void onReadyRead();
    void onStateChanged(QAbstractSocket::SocketState state);
    void onError(QAbstractSocket::SocketError error);
};
