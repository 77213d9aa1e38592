#pragma once

#include "ikcandroiddevmanager.h"
#include "kcdiscoverysettings.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

class IKcDeviceNotice;
class KcTcpSocket;

// Finds a companion device on the LAN, keeps one TCP link to it and passes its events to the event handler.
class KcAndroidDevManager : public QObject, public IKcAndroidDevManager
{
    Q_OBJECT
public:
    explicit KcAndroidDevManager(QObject* parent = nullptr);
    ~KcAndroidDevManager() override;

    QObject* getObject() override;
    void setEventHandler(IKcEventHandler* handler) override;
    bool isConnected() override;
    void disconnectDevice() override;
    void startDiscovery() override;
    void connectLocalDevice() override;
    void sendMessage(QJsonObject message) override;

    // Before the first startDiscovery: where the searcher binds and broadcasts; the discovery
    // library's defaults when not set.
    void setDiscoverySettings(const KcDiscoverySettings& settings);
    // The device of connectLocalDevice; 127.0.0.1 port 7000 when not set.
    void setLocalDeviceAddress(const QHostAddress& host, quint16 port);
    KcTcpSocket* socket() const { return m_socket; }

signals:
    // A device was connected (true), or the link went down or the search found none (false).
    void sigAndroidDeviceStatusChanged(bool bConnected);
    void sigUserJoined(QJsonObject json);

public slots:
    void onAndroidDeviceFounded(int nServiceContent, QString strIp, int nPort, QString strDevInfo);
    void onAndroidDeviceLost();
    void onRecvAndroidData(QByteArray data);

private:
    bool connectToDevice(const QHostAddress& host, quint16 port);
    void onLinkUp();
    void onLinkDown();
    void handlePiece(const QByteArray& piece);

    KcTcpSocket* m_socket = nullptr;
    bool m_connected = false;
    IKcDeviceNotice* m_notice = nullptr;
    IKcEventHandler* m_eventHandler = nullptr;
    std::optional<KcDiscoverySettings> m_discoverySettings;
    QHostAddress m_localHost;
    quint16 m_localPort = 0;
    // The start of a message whose end has not arrived yet.
    QByteArray m_pending;
    // Dropping the rest of an oversized message, up to its end.
    bool m_discarding = false;
    // Counts link losses, so that a read cut short by one keeps nothing of the old link.
    quint64 m_linkGeneration = 0;
};
