#pragma once

#include <ikcandroiddevmanager.h>

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTcpSocket>

// The companion-device link as the main program provides it, reduced to its wire: each command
// goes out as its compact JSON text followed by "&" on a real TCP connection.
class FakeAndroidLink : public QObject, public IKcAndroidDevManager
{
    Q_OBJECT

public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(5000);
    }

    QObject* getObject() override { return this; }
    void setEventHandler(IKcEventHandler*) override {}
    bool isConnected() override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void disconnectDevice() override { m_socket.disconnectFromHost(); }
    void startDiscovery() override {}
    void connectLocalDevice() override {}
    void sendMessage(QJsonObject message) override
    {
        if (!isConnected())
            return;
        m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + "&");
        m_socket.flush();
    }

private:
    QTcpSocket m_socket;
};
