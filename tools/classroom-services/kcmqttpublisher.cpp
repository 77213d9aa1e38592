#include "kcmqttpublisher.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int KeepAliveSeconds = 30;
constexpr unsigned ReconnectDelaySeconds = 1;
constexpr int AnnouncementQos = 2;

const char* errorText(int rc)
{
    return rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
}

} // namespace

KcMqttPublisher::~KcMqttPublisher()
{
    if (!m_mosq)
        return;
    m_stopping = true;
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
    mosquitto_lib_cleanup();
}

void KcMqttPublisher::onConnect(mosquitto*, void* obj, int reason)
{
    auto* self = static_cast<KcMqttPublisher*>(obj);
    self->m_connected = reason == 0;
    if (reason == 0)
        std::fprintf(stderr, "classroom-services: connected to the MQTT broker\n");
    else
        std::fprintf(stderr, "classroom-services: the MQTT broker refused the connection (%d)\n", reason);
}

void KcMqttPublisher::onDisconnect(mosquitto*, void* obj, int)
{
    auto* self = static_cast<KcMqttPublisher*>(obj);
    if (self->m_connected.exchange(false) && !self->m_stopping)
        std::fprintf(stderr, "classroom-services: lost the MQTT broker; reconnecting\n");
}

bool KcMqttPublisher::start(const QString& host, int port, const QString& user, const QString& password, QString* error)
{
    if (m_mosq)
        return true;
    int rc = mosquitto_lib_init();
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("the MQTT library failed to start: %1").arg(QString::fromLocal8Bit(errorText(rc)));
        return false;
    }
    m_mosq = mosquitto_new(nullptr, true, this);
    if (!m_mosq) {
        *error = QStringLiteral("cannot create the MQTT client: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        mosquitto_lib_cleanup();
        return false;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_reconnect_delay_set(m_mosq, ReconnectDelaySeconds, ReconnectDelaySeconds, false);
    if (!user.isEmpty()) {
        const QByteArray userBytes = user.toUtf8();
        const QByteArray passwordBytes = password.toUtf8();
        mosquitto_username_pw_set(m_mosq, userBytes.constData(), password.isEmpty() ? nullptr : passwordBytes.constData());
    }
    mosquitto_connect_callback_set(m_mosq, &KcMqttPublisher::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &KcMqttPublisher::onDisconnect);
    rc = mosquitto_connect_async(m_mosq, host.toUtf8().constData(), port, KeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        std::fprintf(stderr, "classroom-services: cannot reach the MQTT broker at %s:%d yet (%s); retrying\n",
                     host.toUtf8().constData(), port, errorText(rc));
    rc = mosquitto_loop_start(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("cannot start the MQTT network thread: %1").arg(QString::fromLocal8Bit(errorText(rc)));
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        mosquitto_lib_cleanup();
        return false;
    }
    return true;
}

void KcMqttPublisher::publish(const QString& topic, const QByteArray& payload)
{
    if (!m_mosq)
        return;
    const QByteArray topicBytes = topic.toUtf8();
    if (topicBytes.isEmpty() || mosquitto_pub_topic_check(topicBytes.constData()) != MOSQ_ERR_SUCCESS
        || mosquitto_validate_utf8(topicBytes.constData(), topicBytes.size()) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "classroom-services: a room that is no MQTT topic gets no announcement\n");
        return;
    }
    const int rc = mosquitto_publish(m_mosq, nullptr, topicBytes.constData(), payload.size(), payload.constData(),
                                     AnnouncementQos, false);
    if (rc != MOSQ_ERR_SUCCESS)
        std::fprintf(stderr, "classroom-services: announcement not sent now (%s)\n", errorText(rc));
}
