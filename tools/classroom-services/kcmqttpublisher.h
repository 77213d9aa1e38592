#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

struct mosquitto;

// Announces the whiteboard service's stored numbers on the rooms' MQTT topics, over libmosquitto
// with its own network threads; after a lost connection it reconnects by itself every second.
// The announcements go over several connections, each room always over the same one, so a room's
// numbers keep their order: the broker holds only a few QoS 2 messages of one client in flight,
// and one connection would queue the announcements of many busy rooms behind each other.
// publish() is safe from any thread. The password is never logged.
class KcMqttPublisher
{
public:
    KcMqttPublisher() = default;
    ~KcMqttPublisher();
    KcMqttPublisher(const KcMqttPublisher&) = delete;
    KcMqttPublisher& operator=(const KcMqttPublisher&) = delete;

    // Starts connecting; false (with error) only when the clients cannot be made at all.
    bool start(const QString& host, int port, const QString& user, const QString& password, QString* error);
    // Sends payload on topic (QoS 2, not retained); a topic MQTT cannot carry is skipped.
    void publish(const QString& topic, const QByteArray& payload);
    bool isConnected() const { return m_connectedCount > 0; }

private:
    struct Connection
    {
        KcMqttPublisher* owner = nullptr;
        mosquitto* mosq = nullptr;
        std::atomic<bool> connected{false};
    };

    static void onConnect(mosquitto* mosq, void* obj, int reason);
    static void onDisconnect(mosquitto* mosq, void* obj, int reason);
    void stopAll();

    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_libraryStarted = false;
    std::atomic<int> m_connectedCount{0};
    std::atomic<bool> m_stopping{false};
};
