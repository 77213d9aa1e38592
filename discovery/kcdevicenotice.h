#pragma once

#include "ikcdevicenotice.h"
#include "kcdeviceinforecord.h"
#include "kcdiscoverysettings.h"

#include <QHostAddress>
#include <QList>
#include <QTimer>

class QUdpSocket;

// The searcher: broadcasts its record to every network's broadcast address until a device answers.
class KCFINDDEVICE_EXPORT KcDeviceNotice : public IKcDeviceNotice
{
    Q_OBJECT
public:
    KcDeviceNotice();
    explicit KcDeviceNotice(const KcDiscoverySettings& settings);
    ~KcDeviceNotice() override;

    void startNotice(int serviceContent, const QString& devInfo) override;
    void sendOffline() override;

    // The port the socket is bound to (0 when the bind failed).
    quint16 localPort() const;
    QList<QHostAddress> broadcastAddresses() const { return m_broadcastList; }

private slots:
    void slotReadyRead();
    void slotSendData();
    void calBoardcast();

private:
    void sendToAll();

    KcDiscoverySettings m_settings;
    QUdpSocket* m_socket = nullptr;
    DeviceInfoRecord m_record;
    QList<QHostAddress> m_broadcastList;
    QTimer* m_timer = nullptr;
};
