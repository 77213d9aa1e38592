#pragma once

#include <QJsonObject>

class QObject;
class IKcEventHandler;

// The link to a companion device on the LAN that can take over the engine work.
class IKcAndroidDevManager
{
public:
    virtual ~IKcAndroidDevManager() = default;
    virtual QObject* getObject() = 0;
    virtual void setEventHandler(IKcEventHandler* handler) = 0;
    virtual bool isConnected() = 0;
    virtual void disconnectDevice() = 0;
    virtual void startDiscovery() = 0;
    virtual void connectLocalDevice() = 0;
    virtual void sendMessage(QJsonObject message) = 0;
};
