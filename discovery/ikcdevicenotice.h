#pragma once

#include "kcfinddevice_global.h"

#include <QObject>
#include <QString>

// A LAN searcher: broadcasts its record until a companion device answers.
class KCFINDDEVICE_EXPORT IKcDeviceNotice : public QObject
{
    Q_OBJECT
public:
    IKcDeviceNotice();
    ~IKcDeviceNotice() override;

    // Broadcasts a search record at once and then every interval until an answer arrives.
    virtual void startNotice(int serviceContent, const QString& devInfo) = 0;
    // Broadcasts an offline record; does nothing before startNotice.
    virtual void sendOffline() = 0;

signals:
    // A device answered; the values are those written in its datagram.
    void successed(int nServiceContent, QString strIp, int nPort, QString strDevInfo);
    // Emitted after every periodic broadcast.
    void failed();
};
