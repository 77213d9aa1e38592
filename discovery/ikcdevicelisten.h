#pragma once

#include "kcfinddevice_global.h"

#include <QObject>
#include <QString>

// A LAN responder: answers every foreign discovery record with its own.
class KCFINDDEVICE_EXPORT IKcDeviceListen : public QObject
{
    Q_OBJECT
public:
    IKcDeviceListen();
    ~IKcDeviceListen() override;

    // Sets the record this responder answers with; returns true.
    virtual bool setDeviceInfo(const QString& ip, int port, int serviceContent, const QString& devInfo) = 0;
    // Closes the socket; returns true.
    virtual bool stopListen() = 0;

signals:
    // A foreign record arrived and was answered; its devInfo.
    void newDevice(QString strDevInfo);
};
