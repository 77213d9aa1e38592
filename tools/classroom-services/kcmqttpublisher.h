#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

struct mosquitto;

// Announces the whiteboard service's stored numbers on the rooms' MQTT topics, over libmosquitto
// with its own network thread; after a lost connection it reconnects by itself every second.
// publish() is safe from any thread. The password is never logged.
class KcMqttPublisher
{
public:
    KcMqttPublisher() = default;
    ~KcMqttPublisher();
    KcMqttPublisher(const KcMqttPublisher&) = delete;
    KcMqttPublisher& operator=(const KcMqttPublisher&) = delete;

    // Starts connecting; false (with error) only when the client cannot be made at all.
    bool start(const QString& host, int port, const QString& user, const QString& password, QString* error);
    // Sends payload on topic (QoS 2, not retained); a topic MQTT cannot carry is skipped.
    void publish(const QString& topic, const QByteArray& payload);
    bool isConnected() const { return m_connected; }

private:
    static void onConnect(mosquitto* mosq, void* obj, int reason);
    static void onDisconnect(mosquitto* mosq, void* obj, int reason);

    mosquitto* m_mosq = nullptr;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopping{false};
};
