/*
 * Drives libmosquitto by hand so that a test can wait for one particular answer from the broker.
 * The callbacks write into a State that the client owns, and loopUntil() turns the network loop
 * until the wanted flag is set, time runs out or the connection ends. Between calls nothing is
 * received, as no thread runs the loop. connect() has to succeed before publish() can get an
 * answer.
 */
#include "kcrawmqttclient.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <QDeadlineTimer>
#include <QUuid>

#include <mutex>

struct KcRawMqttClient::State
{
    bool connectAnswered = false;
    int connectReason = -1;
    // Message id of the publish in progress; acknowledgements with another id are ignored.
    int awaitedMid = -1;
    bool publishAnswered = false;
    int publishReason = -1;
};

namespace {

std::once_flag s_libraryOnce;
constexpr int KeepAliveSeconds = 30;
constexpr int LoopSliceMs = 20;

void onConnect(mosquitto*, void* obj, int reason, int, const mosquitto_property*)
{
    auto* state = static_cast<KcRawMqttClient::State*>(obj);
    state->connectAnswered = true;
    state->connectReason = reason;
}

void onPublish(mosquitto*, void* obj, int mid, int reason, const mosquitto_property*)
{
    auto* state = static_cast<KcRawMqttClient::State*>(obj);
    if (mid != state->awaitedMid)
        return;
    state->publishAnswered = true;
    state->publishReason = reason;
}

} // namespace

KcRawMqttClient::KcRawMqttClient(const QString& host, quint16 port)
    : m_host(host)
    , m_port(port)
    , m_state(new State)
{
    std::call_once(s_libraryOnce, [] { mosquitto_lib_init(); });
    // A random id keeps clients apart: a broker drops an existing connection when its client id
    // signs in again.
    const QByteArray id = "raw-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    m_mosq = mosquitto_new(id.constData(), true, m_state);
    if (!m_mosq)
        return;
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(m_mosq, &onConnect);
    mosquitto_publish_v5_callback_set(m_mosq, &onPublish);
}

KcRawMqttClient::~KcRawMqttClient()
{
    if (m_mosq) {
        mosquitto_disconnect(m_mosq);
        // One more turn of the loop, to let the disconnect packet out before the handle is
        // destroyed.
        mosquitto_loop(m_mosq, LoopSliceMs, 1);
        mosquitto_destroy(m_mosq);
    }
    // Freed after the handle, whose callbacks point to it.
    delete m_state;
}

bool KcRawMqttClient::loopUntil(const bool& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired()) {
        if (mosquitto_loop(m_mosq, LoopSliceMs, 1) != MOSQ_ERR_SUCCESS)
            break; // closed by the broker; a refusal's answer has been handled by then
    }
    // done refers to a flag in State, so changes made by callbacks inside the loop are seen here.
    return done;
}

int KcRawMqttClient::connect(const QString& user, const QString& password, int timeoutMs)
{
    if (!m_mosq)
        return -1;
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    mosquitto_username_pw_set(m_mosq, user.isEmpty() ? nullptr : userBytes.constData(),
                              user.isEmpty() ? nullptr : passwordBytes.constData());
    m_state->connectAnswered = false;
    if (mosquitto_connect(m_mosq, m_host.toUtf8().constData(), m_port, KeepAliveSeconds) != MOSQ_ERR_SUCCESS)
        return -1;
    return loopUntil(m_state->connectAnswered, timeoutMs) ? m_state->connectReason : -1;
}

int KcRawMqttClient::publish(const QString& topic, const QByteArray& payload, int timeoutMs)
{
    if (!m_mosq)
        return -1;
    m_state->publishAnswered = false;
    int mid = -1;
    if (mosquitto_publish_v5(m_mosq, &mid, topic.toUtf8().constData(), payload.size(), payload.constData(), 1, false,
                             nullptr)
        != MOSQ_ERR_SUCCESS)
        return -1;
    // Setting the id after the call is early enough, since the acknowledgement is read in
    // loopUntil().
    m_state->awaitedMid = mid;
    return loopUntil(m_state->publishAnswered, timeoutMs) ? m_state->publishReason : -1;
}
