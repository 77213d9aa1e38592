#pragma once

#include "ikcandroiddevmanager.h"

#include <QObject>

// A companion-device manager that keeps the event handler it is given.
class RecordingAndroidDevManager : public QObject, public IKcAndroidDevManager
{
    Q_OBJECT

public:
    QObject* getObject() override { return this; }
    void setEventHandler(IKcEventHandler* handler) override { m_handler = handler; }
    bool isConnected() override { return false; }
    void disconnectDevice() override {}
    void startDiscovery() override {}
    void connectLocalDevice() override {}
    void sendMessage(QJsonObject) override {}

    IKcEventHandler* eventHandler() const { return m_handler; }

private:
    IKcEventHandler* m_handler = nullptr;
};
