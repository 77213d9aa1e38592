#pragma once

#include "ikcandroiddevmanager.h"

#include <QJsonObject>
#include <QObject>

// STAND-IN until the companion-device link is built: the least the start-up needs. No device
// is ever found or connected; messages to it are dropped.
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

signals:
    void sigAndroidDeviceStatusChanged(bool bConnected);
    void sigUserJoined(QJsonObject json);

private:
    IKcEventHandler* m_eventHandler = nullptr;
};
