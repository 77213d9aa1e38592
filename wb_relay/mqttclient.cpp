/*
 * Wraps a libmosquitto client whose network thread runs beside the thread of the MqttClient
 * object. The callbacks hand each event over as a queued call, so the on... methods and the
 * members they change, such as m_topics, m_pending and m_connected, are used on the object's own
 * thread and need no lock. m_topics holds the wanted subscriptions whether or not there is a
 * connection; onConnected turns them into requests, and m_pending matches the broker's answers to
 * their topics. connectToBroker starts the network thread once, and a timer repeats a first
 * attempt that failed.
 */
#include "mqttclient.h"

#include "kcwebdataconstants.h"
#include "kcwebdatalog.h"

#include <mosquitto.h>

#include <QMetaObject>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <mutex>

using namespace KcWebDataConstants;

namespace {

// A sequence number is a few digits; anything far longer is no announcement.
constexpr int MaxPayloadBytes = 64;
// What MQTT allows for a topic name.
constexpr int MaxTopicBytes = 65535;
// In MQTT 3.1.1 a granted subscription answers with its QoS, 0 to 2; this code stands for a
// failure.
constexpr int SubscriptionRefused = 0x80;

// The library is initialised once per process; clients created later read the same stored result.
std::once_flag s_libraryOnce;
int s_libraryResult = MOSQ_ERR_UNKNOWN;

QString mosquittoError(int rc)
{
    // For this code the cause is in errno, so call this right after the failed call, before
    // another one can overwrite errno.
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

// libmosquitto calls these on its network thread; they copy what they need and queue it to the
// client's thread.
struct MqttClientCallbacks
{
    static void onConnect(mosquitto*, void* obj, int reason)
    {
        auto* client = static_cast<MqttClient*>(obj);
        // Invoked by name: the target must stay a slot or invokable method, and renaming it
        // without changing this string fails only at run time.
        if (reason == 0)
            QMetaObject::invokeMethod(client, "onConnected", Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(client, "onError", Qt::QueuedConnection, Q_ARG(int, reason));
    }

    static void onDisconnect(mosquitto*, void* obj, int)
    {
        QMetaObject::invokeMethod(static_cast<MqttClient*>(obj), "onDisconnected", Qt::QueuedConnection);
    }

    static void onSubscribe(mosquitto*, void* obj, int mid, int count, const int* granted)
    {
        // The array belongs to libmosquitto and is valid only during the callback, so the codes
        // are copied before the call is queued. With client as the context object, a call still
        // queued when the client is destroyed is discarded.
        QVector<int> codes;
        for (int i = 0; i < count; ++i)
            codes.append(granted[i]);
        auto* client = static_cast<MqttClient*>(obj);
        QMetaObject::invokeMethod(client, [client, mid, codes] { client->onSubscribed(mid, codes); }, Qt::QueuedConnection);
    }

    static void onMessage(mosquitto*, void* obj, const mosquitto_message* message)
    {
        if (!message || !message->topic)
            return;
        // Checked before the payload is copied. A length of 0 passes and gives an empty array.
        if (message->payloadlen < 0 || message->payloadlen > MaxPayloadBytes) {
            qCWarning(lcWebData) << "dropped an MQTT message of" << message->payloadlen << "bytes";
            return;
        }
        const QString topic = QString::fromUtf8(message->topic);
        const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
        auto* client = static_cast<MqttClient*>(obj);
        QMetaObject::invokeMethod(client, [client, topic, payload] { client->onReceived(topic, payload); },
                                  Qt::QueuedConnection);
    }
};

MqttClient::MqttClient(const KcWebDataSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clientId(QUuid::createUuid().toString())
{
    std::call_once(s_libraryOnce, [] { s_libraryResult = mosquitto_lib_init(); });
    if (s_libraryResult != MOSQ_ERR_SUCCESS) {
        qCWarning(lcWebData) << "the MQTT library failed to start:" << mosquittoError(s_libraryResult);
        return;
    }
    // The argument true asks for a clean session: the broker forgets the subscriptions when the
    // connection ends, so onConnected has to request them again. If creation fails, m_mosq stays
    // null and the methods that need it return early.
    m_mosq = mosquitto_new(m_clientId.toUtf8().constData(), true, this);
    if (!m_mosq) {
        qCWarning(lcWebData) << "cannot create the MQTT client:" << QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    // libmosquitto counts the delay in whole seconds.
    const unsigned int delaySeconds = unsigned(qMax(1, (m_settings.reconnectIntervalMs + 999) / 1000));
    // The interval is rounded up: 5000 ms gives 5 s, 5001 ms gives 6 s. Equal delay and maximum
    // without exponential backoff keep the interval constant.
    mosquitto_reconnect_delay_set(m_mosq, delaySeconds, delaySeconds, false);
    if (!m_settings.brokerUser.isEmpty()) {
        const QByteArray user = m_settings.brokerUser.toUtf8();
        const QByteArray password = m_settings.brokerPassword.toUtf8();
        // A null password sends the user name alone.
        mosquitto_username_pw_set(m_mosq, user.constData(), password.isEmpty() ? nullptr : password.constData());
    }
    // Set before connectToBroker starts the network thread, so that no event goes unnoticed.
    mosquitto_connect_callback_set(m_mosq, &MqttClientCallbacks::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClientCallbacks::onDisconnect);
    mosquitto_subscribe_callback_set(m_mosq, &MqttClientCallbacks::onSubscribe);
    mosquitto_message_callback_set(m_mosq, &MqttClientCallbacks::onMessage);
    m_connectRetry.setSingleShot(true);
    m_connectRetry.setInterval(qMax(100, m_settings.reconnectIntervalMs));
    connect(&m_connectRetry, &QTimer::timeout, this, &MqttClient::retryConnect);
}

MqttClient::~MqttClient()
{
    if (!m_mosq)
        return;
    // Stops the network thread before this object goes, so no callback can reach it.
    mosquitto_disconnect(m_mosq);
    // Without force this waits for the network thread to end, which it does only because
    // mosquitto_disconnect was called first.
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
}

// The publish check, rather than the subscribe check, refuses the wildcards + and #: a room named
// "a/#" would otherwise receive the announcements of other rooms too.
bool MqttClient::isUsableTopic(const QString& topic)
{
    const QByteArray bytes = topic.toUtf8();
    return !bytes.isEmpty() && bytes.size() <= MaxTopicBytes
           && mosquitto_validate_utf8(bytes.constData(), bytes.size()) == MOSQ_ERR_SUCCESS
           && mosquitto_pub_topic_check(bytes.constData()) == MOSQ_ERR_SUCCESS;
}

void MqttClient::connectToBroker()
{
    if (!m_mosq || m_started)
        return;
    m_started = true;
    qCInfo(lcWebData) << "connecting to the MQTT broker at" << m_settings.brokerHost << "port" << m_settings.brokerPort;
    const int rc = mosquitto_connect_async(m_mosq, m_settings.brokerHost.toUtf8().constData(), m_settings.brokerPort,
                                           MqttKeepAliveSeconds);
    // Started even when the first attempt failed, so that the network thread is already running
    // when retryConnect succeeds.
    const int loop = mosquitto_loop_start(m_mosq);
    if (loop != MOSQ_ERR_SUCCESS) {
        qCWarning(lcWebData) << "cannot start the MQTT network thread:" << mosquittoError(loop);
        // Lets the next connectToBroker call, made on entering a room, try again.
        m_started = false;
        return;
    }
    // Once connected, the network thread reconnects by itself; a first attempt that failed is
    // this object's to repeat.
    if (rc != MOSQ_ERR_SUCCESS) {
        qCWarning(lcWebData) << "cannot reach the MQTT broker yet:" << mosquittoError(rc) << "; retrying";
        m_connectRetry.start();
    }
}

void MqttClient::retryConnect()
{
    if (!m_mosq)
        return;
    // Success here means that the attempt is under way; whether the broker accepts it is reported
    // through onConnected or onError. The single-shot timer is started again only after a failure.
    const int rc = mosquitto_reconnect_async(m_mosq);
    if (rc == MOSQ_ERR_SUCCESS) {
        qCInfo(lcWebData) << "reaching the MQTT broker";
        m_retryReported = false;
        return;
    }
    if (!m_retryReported)
        qCWarning(lcWebData) << "still cannot reach the MQTT broker:" << mosquittoError(rc) << "; retrying";
    m_retryReported = true;
    m_connectRetry.start();
}

void MqttClient::subscribeTopic(const QString& topic, quint8 qos)
{
    if (m_topics.contains(topic))
        return;
    if (!isUsableTopic(topic)) {
        qCWarning(lcWebData) << "room" << topic << "cannot be an MQTT topic; no announcements for it";
        return;
    }
    // Recorded even without a connection; onConnected then subscribes it.
    m_topics.insert(topic, qos);
    if (m_connected)
        subscribeNow(topic, qos);
}

void MqttClient::unsubscribeTopic(const QString& topic)
{
    // Removed before the connection is checked, so that a room left while offline is not
    // subscribed again at the next connect.
    if (!m_topics.remove(topic))
        return;
    if (!m_connected || !m_mosq)
        return;
    const int rc = mosquitto_unsubscribe(m_mosq, nullptr, topic.toUtf8().constData());
    if (rc != MOSQ_ERR_SUCCESS)
        qCWarning(lcWebData) << "cannot unsubscribe room" << topic << ":" << mosquittoError(rc);
}

void MqttClient::subscribeNow(const QString& topic, quint8 qos)
{
    int mid = 0;
    const int rc = mosquitto_subscribe(m_mosq, &mid, topic.toUtf8().constData(), qos);
    if (rc != MOSQ_ERR_SUCCESS) {
        // A connection lost meanwhile: the next onConnected subscribes it again.
        qCWarning(lcWebData) << "cannot subscribe room" << topic << ":" << mosquittoError(rc);
        return;
    }
    // The answer cannot overtake this insert: it is queued to this thread, so onSubscribed runs
    // after this method has returned.
    m_pending.insert(mid, topic);
}

void MqttClient::onConnected()
{
    qCInfo(lcWebData) << "MqttClient::onConnected";
    m_connected = true;
    m_refusalReported = false;
    // Requests of an earlier connection get no answer any more, and their message ids must not be
    // matched with new ones.
    m_pending.clear();
    for (auto it = m_topics.constBegin(); it != m_topics.constEnd(); ++it)
        subscribeNow(it.key(), it.value());
    emit connected();
}

void MqttClient::onDisconnected()
{
    qCInfo(lcWebData) << "MqttClient::onDisconnected";
    m_connected = false;
    m_pending.clear();
    emit disconnected();
}

void MqttClient::onReceived(const QString& topic, const QByteArray& payload)
{
    // A late message of a room left meanwhile is not this room's.
    if (!m_topics.contains(topic))
        return;
    emit received(QString::fromUtf8(payload));
}

void MqttClient::onSubscribed(int mid, const QVector<int>& granted)
{
    // An unknown id gives an empty string, which cannot be a real topic because isUsableTopic
    // refuses empty ones. Answers to requests cleared by a disconnect end here.
    const QString topic = m_pending.take(mid);
    if (topic.isEmpty())
        return;
    // Each request names one topic, so the first code decides.
    if (granted.isEmpty() || granted.first() >= SubscriptionRefused) {
        qCWarning(lcWebData) << "the broker refused the subscription of room" << topic;
        emit error();
        return;
    }
    emit subscribed(topic);
}

void MqttClient::onError(int reason)
{
    // Refused credentials are retried at every interval; one line per run of refusals.
    if (!m_refusalReported)
        qCWarning(lcWebData) << "the MQTT broker refused the connection (reason" << reason << ")";
    m_refusalReported = true;
    m_connected = false;
    emit error();
}
