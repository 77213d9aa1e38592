#pragma once

#include "ikcdevicelisten.h"
#include "kcdeviceinforecord.h"
#include "kcdiscoverysettings.h"

class QUdpSocket;

// The responder: the device side of the discovery, answering every foreign record with its own.
class KCFINDDEVICE_EXPORT KcDeviceListen : public IKcDeviceListen
{
    Q_OBJECT
public:
    KcDeviceListen();
    explicit KcDeviceListen(const KcDiscoverySettings& settings);
    ~KcDeviceListen() override;

    bool setDeviceInfo(const QString& ip, int port, int serviceContent, const QString& devInfo) override;
    bool stopListen() override;

    // The port the socket is bound to (0 when the bind failed or after stopListen).
    quint16 localPort() const;

private slots:
    void readyRead();

private:
    KcDiscoverySettings m_settings;
    QUdpSocket* m_socket = nullptr;
    DeviceInfoRecord m_record;
};
