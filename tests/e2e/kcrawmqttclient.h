#pragma once

#include <QByteArray>
#include <QString>

struct mosquitto;

// A bare MQTT 5 client for tests that play a stranger or a hostile member on the broker: it signs
// in with any credentials, publishes on any topic and reports the broker's answers. Runs its
// network loop in the calling thread; not thread-safe.
class KcRawMqttClient
{
public:
    // MQTT 5 reason codes the tests look for.
    static constexpr int Success = 0x00;
    static constexpr int NoMatchingSubscribers = 0x10;
    static constexpr int BadUserNameOrPassword = 0x86;
    static constexpr int NotAuthorized = 0x87;

    KcRawMqttClient(const QString& host, quint16 port);
    ~KcRawMqttClient();
    KcRawMqttClient(const KcRawMqttClient&) = delete;
    KcRawMqttClient& operator=(const KcRawMqttClient&) = delete;

    // The broker's CONNACK reason code; -1 when no answer came within timeoutMs. An empty user
    // signs in anonymously.
    int connect(const QString& user, const QString& password, int timeoutMs = 5000);
    // Publishes with QoS 1 and returns the PUBACK reason code; -1 when no answer came in time.
    int publish(const QString& topic, const QByteArray& payload, int timeoutMs = 5000);

    // What libmosquitto's callbacks report (defined in the source file).
    struct State;

private:
    bool loopUntil(const bool& done, int timeoutMs);

    QString m_host;
    quint16 m_port = 0;
    mosquitto* m_mosq = nullptr;
    State* m_state = nullptr;
};
