/*
 * Opens a fixed pool of libmosquitto clients and spreads outgoing messages over them by a hash of
 * the topic. start() fills the pool and gives each client its own network thread, publish() picks
 * a client and hands the message to it, and stopAll() takes everything down, both at destruction
 * and after a failed start(). The callbacks run on the network threads and touch only atomic
 * state. The pool itself has no lock, so start() has to return before other threads publish, and
 * publishing has to end before destruction.
 */
#include "kcmqttpublisher.h"

#include <mosquitto.h>

#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int KeepAliveSeconds = 30;
constexpr unsigned ReconnectDelaySeconds = 1;
constexpr int AnnouncementQos = 2;
// Each holds the broker's in-flight allowance of QoS 2 messages (20 by default).
constexpr int AnnouncementConnections = 32;

// For MOSQ_ERR_ERRNO the detail is in errno, so call this before anything else can overwrite it.
const char* errorText(int rc)
{
    return rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
}

} // namespace

KcMqttPublisher::~KcMqttPublisher()
{
    stopAll();
}

void KcMqttPublisher::stopAll()
{
    // Set before the disconnects, so that the callbacks they trigger do not report a lost broker.
    m_stopping = true;
    for (const auto& connection : m_connections) {
        // The order matters: the disconnect lets the network thread end by itself, the unforced
        // stop then waits for it, and only after that may the client and the Connection its
        // callbacks use be freed.
        mosquitto_disconnect(connection->mosq);
        mosquitto_loop_stop(connection->mosq, false);
        mosquitto_destroy(connection->mosq);
    }
    m_connections.clear();
    if (m_libraryStarted)
        mosquitto_lib_cleanup();
    m_libraryStarted = false;
}

void KcMqttPublisher::onConnect(mosquitto*, void* obj, int reason)
{
    auto* connection = static_cast<Connection*>(obj);
    KcMqttPublisher* self = connection->owner;
    if (reason != 0) {
        std::fprintf(stderr, "classroom-services: the MQTT broker refused the connection (%d)\n", reason);
        return;
    }
    // The flag counts a connection once however often the callback runs. When all 32 connect, the
    // count goes from 0 to 32 and only the one that found 0 prints.
    if (!connection->connected.exchange(true) && self->m_connectedCount++ == 0)
        std::fprintf(stderr, "classroom-services: connected to the MQTT broker\n");
}

void KcMqttPublisher::onDisconnect(mosquitto*, void* obj, int)
{
    auto* connection = static_cast<Connection*>(obj);
    KcMqttPublisher* self = connection->owner;
    if (connection->connected.exchange(false) && --self->m_connectedCount >= 0 && !self->m_stopping)
        std::fprintf(stderr, "classroom-services: lost the MQTT broker; reconnecting\n");
}

bool KcMqttPublisher::start(const QString& host, int port, const QString& user, const QString& password, QString* error)
{
    // A second start() changes nothing: the running pool stays and the new host and credentials
    // are ignored.
    if (!m_connections.empty())
        return true;
    int rc = mosquitto_lib_init();
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("the MQTT library failed to start: %1").arg(QString::fromLocal8Bit(errorText(rc)));
        return false;
    }
    m_libraryStarted = true;
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    for (int i = 0; i < AnnouncementConnections; ++i) {
        auto connection = std::make_unique<Connection>();
        connection->owner = this;
        // A null id with a clean session makes the library generate the client id. The callbacks
        // get this Connection's address, which stays valid when the vector grows because each one
        // is allocated separately.
        connection->mosq = mosquitto_new(nullptr, true, connection.get());
        if (!connection->mosq) {
            *error = QStringLiteral("cannot create the MQTT client: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            stopAll();
            return false;
        }
        mosquitto* mosq = connection->mosq;
        // Pooled before its thread is started, so that stopAll() also frees this client if a later
        // step fails.
        m_connections.push_back(std::move(connection));
        mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_reconnect_delay_set(mosq, ReconnectDelaySeconds, ReconnectDelaySeconds, false);
        if (!user.isEmpty())
            mosquitto_username_pw_set(mosq, userBytes.constData(), password.isEmpty() ? nullptr : passwordBytes.constData());
        mosquitto_connect_callback_set(mosq, &KcMqttPublisher::onConnect);
        mosquitto_disconnect_callback_set(mosq, &KcMqttPublisher::onDisconnect);
        // A failure here does not end start(), as the network thread keeps trying. Only the first
        // client reports it, or one unreachable broker would print 32 lines.
        rc = mosquitto_connect_async(mosq, hostBytes.constData(), port, KeepAliveSeconds);
        if (rc != MOSQ_ERR_SUCCESS && i == 0)
            std::fprintf(stderr, "classroom-services: cannot reach the MQTT broker at %s:%d yet (%s); retrying\n",
                         hostBytes.constData(), port, errorText(rc));
        rc = mosquitto_loop_start(mosq);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("cannot start the MQTT network thread: %1").arg(QString::fromLocal8Bit(errorText(rc)));
            stopAll();
            return false;
        }
    }
    return true;
}

void KcMqttPublisher::publish(const QString& topic, const QByteArray& payload)
{
    if (m_connections.empty())
        return;
    const QByteArray topicBytes = topic.toUtf8();
    // The topic check refuses the wildcards "+" and "#", which are valid only in subscriptions.
    if (topicBytes.isEmpty() || mosquitto_pub_topic_check(topicBytes.constData()) != MOSQ_ERR_SUCCESS
        || mosquitto_validate_utf8(topicBytes.constData(), topicBytes.size()) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "classroom-services: a room that is no MQTT topic gets no announcement\n");
        return;
    }
    // The pool size is fixed after start(), so a topic keeps its client: a hash of 70 gives 70 %
    // 32 = 6 every time.
    mosquitto* mosq = m_connections[qHash(topic) % m_connections.size()]->mosq;
    const int rc = mosquitto_publish(mosq, nullptr, topicBytes.constData(), payload.size(), payload.constData(),
                                     AnnouncementQos, false);
    if (rc != MOSQ_ERR_SUCCESS)
        std::fprintf(stderr, "classroom-services: announcement not sent now (%s)\n", errorText(rc));
}
