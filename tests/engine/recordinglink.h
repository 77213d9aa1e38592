#pragma once

#include <ikcandroiddevmanager.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// A connected companion-device link that records the commands sent to it as compact JSON texts.
class RecordingLink : public IKcAndroidDevManager
{
public:
    QObject* getObject() override { return nullptr; }
    void setEventHandler(IKcEventHandler*) override {}
    bool isConnected() override { return true; }
    void disconnectDevice() override {}
    void startDiscovery() override {}
    void connectLocalDevice() override {}
    void sendMessage(QJsonObject message) override
    {
        sent.append(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    QStringList sent;
};
