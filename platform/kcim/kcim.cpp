/*
 * Signs a user in to an MQTT broker, creates and joins groups there and exchanges numbered group
 * messages that members can ask for again. libmosquitto runs its own network thread; its callbacks
 * copy each event and queue it to the client's thread, where the handlers drop events of an older
 * generation. Group requests wait in m_requests and run one at a time, moving on as the broker
 * acknowledges their steps. Numbered incoming messages pass through m_inbox, sent ones are kept in
 * m_outbox. m_mutex guards the client handle, the user id, the connection flag and the outbox.
 */
#include "kcim.h"

#include "kcimconstants.h"
#include "kcimlog.h"
#include "kcimtopics.h"
#include "kcjsontext.h"
#include "kcpaths.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

using namespace KcIMConstants;

// What the network thread's callbacks need: the client and the session they belong to.
struct KcIM::Session
{
    // Both fields are filled in before the client is created and left alone afterwards, so the
    // network thread reads them without a lock. libmosquitto holds a bare pointer to the session,
    // so stopSession frees it only after destroying the client.
    KcIM* owner = nullptr;
    quint64 generation = 0;
};

namespace {

QMutex s_instanceMutex;
KcIM* s_instance = nullptr;

std::once_flag s_libraryOnce;
int s_libraryResult = MOSQ_ERR_UNKNOWN;

// Runs from the application object's destructor. The lock is held during the delete and is not
// recursive, so nothing reached from the KcIM destructor may call getInstance.
void destroyInstance()
{
    QMutexLocker locker(&s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

QString mosquittoError(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// MQTT 3.1.1 CONNACK codes 4 and 5 and their MQTT 5 counterparts: the credentials were refused.
bool isSignInRefusal(int reason)
{
    return reason == 4 || reason == 5 || reason == MQTT_RC_BAD_USERNAME_OR_PASSWORD
           || reason == MQTT_RC_NOT_AUTHORIZED || reason == MQTT_RC_BANNED
           || reason == MQTT_RC_BAD_AUTHENTICATION_METHOD;
}

// MQTT 5 reason codes from 0x80 up mean failure: a subscription answered with 1 was granted at QoS
// 1, one answered with 0x87 was refused. The same limit is applied to publication
// acknowledgements.
constexpr int ReasonCodeFailure = 0x80;

// User properties of a numbered group message.
constexpr char PropertyStream[] = "kcim-stream";
constexpr char PropertySeq[] = "kcim-seq";
// Values of "type" on a group's control topic.
constexpr char ControlSync[] = "sync";
constexpr char ControlHead[] = "head";
constexpr char ControlResend[] = "resend";
constexpr char ControlGone[] = "gone";
constexpr int GapTimerMs = 250;

// The stream and number a message carries; empty and 0 for a message of a client without them.
void readNumbering(const mosquitto_property* properties, QByteArray* stream, qint64* seq)
{
    char* name = nullptr;
    char* value = nullptr;
    bool skipFirst = false;
    const mosquitto_property* current = properties;
    while ((current = mosquitto_property_read_string_pair(current, MQTT_PROP_USER_PROPERTY, &name, &value, skipFirst))) {
        // After the first hit the search must step past the property it stands on; left false, it
        // would return the same pair forever.
        skipFirst = true;
        if (std::strcmp(name, PropertyStream) == 0) {
            *stream = QByteArray(value).left(64);
        } else if (std::strcmp(name, PropertySeq) == 0) {
            bool ok = false;
            const qint64 number = QByteArray(value).toLongLong(&ok);
            *seq = ok ? number : 0;
        }
        free(name);
        free(value);
        name = value = nullptr;
    }
}

QString compactJson(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// libmosquitto calls these on its network thread. They copy what they need and hand it to the
// client's thread; the session generation lets the client drop events of an ended session.
struct KcIMCallbacks
{
    static void onConnect(mosquitto* mosq, void* obj, int reason, int, const mosquitto_property*)
    {
        if (reason != 0)
            mosquitto_disconnect(mosq); // refused credentials stay refused: stop reconnecting
        post(obj, [reason](KcIM* im, quint64 generation) { im->handleConnected(generation, reason); });
    }

    static void onDisconnect(mosquitto*, void* obj, int reason, const mosquitto_property*)
    {
        post(obj, [reason](KcIM* im, quint64 generation) { im->handleDisconnected(generation, reason); });
    }

    static void onSubscribe(mosquitto*, void* obj, int mid, int count, const int* granted)
    {
        QVector<int> codes;
        for (int i = 0; i < count; ++i)
            codes.append(granted[i]);
        post(obj, [mid, codes](KcIM* im, quint64 generation) { im->handleSubscribed(generation, mid, codes); });
    }

    static void onPublish(mosquitto*, void* obj, int mid, int reason, const mosquitto_property*)
    {
        post(obj, [mid, reason](KcIM* im, quint64 generation) { im->handlePublished(generation, mid, reason); });
    }

    static void onMessage(mosquitto*, void* obj, const mosquitto_message* message, const mosquitto_property* properties)
    {
        if (!message || !message->topic)
            return;
        if (message->payloadlen < 0 || message->payloadlen > MaxMessageBytes) {
            qCWarning(lcKcIM) << "dropped a message of" << message->payloadlen << "bytes on" << message->topic;
            return;
        }
        const QString topic = QString::fromUtf8(message->topic);
        const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
        QByteArray stream;
        qint64 seq = 0;
        readNumbering(properties, &stream, &seq);
        post(obj, [topic, payload, stream, seq](KcIM* im, quint64 generation) {
            im->handleMessage(generation, topic, payload, stream, seq);
        });
    }

    template<typename Handler>
    static void post(void* obj, Handler handler)
    {
        // Owner and generation are read now, on the network thread, because the session may be
        // gone when the queued call runs. The handler runs only after the current code on the
        // client's thread has returned, so a message id just given to a request is stored before
        // its acknowledgement is looked at. Example: an event of generation 4 is dropped after a
        // new login, which raises the counter to 5 in stopSession and to 6 for itself.
        const auto* session = static_cast<const KcIM::Session*>(obj);
        KcIM* im = session->owner;
        const quint64 generation = session->generation;
        QMetaObject::invokeMethod(im, [im, generation, handler] { handler(im, generation); }, Qt::QueuedConnection);
    }
};

KcIM::KcIM(QObject* parent)
    : QObject(parent)
    , m_log(std::make_unique<KcIMLog>())
{
    // Parented so that the timers follow when getInstance moves the client to the application's
    // thread; a member timer without a parent would stay behind in the creating thread.
    m_requestTimer.setParent(this);
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(GroupRequestTimeoutMs);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        if (!m_requestRunning)
            return;
        // The broker is slow or lost something: the request starts over rather than leaving the
        // caller outside its group.
        m_log->warn(QStringLiteral("group request for %1 got no answer in time; starting it again").arg(m_requests.first().groupId));
        restartRequest();
    });
    m_connectRetry.setParent(this);
    m_connectRetry.setSingleShot(true);
    m_connectRetry.setInterval(int(ReconnectDelaySeconds * 1000));
    connect(&m_connectRetry, &QTimer::timeout, this, &KcIM::retryConnect);
    m_gapTimer.setParent(this);
    m_gapTimer.setInterval(GapTimerMs);
    connect(&m_gapTimer, &QTimer::timeout, this, &KcIM::onGapTimer);
    m_clock.start();
}

KcIM::~KcIM()
{
    stopSession(false);
}

KcIM* KcIM::getInstance()
{
    QMutexLocker locker(&s_instanceMutex);
    if (!s_instance) {
        s_instance = new KcIM();
        if (QCoreApplication* app = QCoreApplication::instance()) {
            if (s_instance->thread() != app->thread())
                s_instance->moveToThread(app->thread());
            // Ends the network thread while the application still exists.
            qAddPostRoutine(destroyInstance);
        }
    }
    return s_instance;
}

void KcIM::setLogPath(const QString& path)
{
    // Callers may still name the folder the Windows way ("%ALLUSERSPROFILE%/...", "C:/ProgramData/...").
    m_log->setFolder(KcPaths::mapWindowsPath(path));
}

void KcIM::setIMModel(int model)
{
    m_log->setLevel(qBound(ModelNoFileLog, model, ModelFileLogMessages));
}

bool KcIM::initIM()
{
    std::call_once(s_libraryOnce, [] { s_libraryResult = mosquitto_lib_init(); });
    if (s_libraryResult != MOSQ_ERR_SUCCESS) {
        m_log->warn(QStringLiteral("the MQTT library failed to start: %1").arg(mosquittoError(s_libraryResult)));
        return false;
    }
    if (!m_initialized) {
        int major = 0, minor = 0, revision = 0;
        mosquitto_lib_version(&major, &minor, &revision);
        m_log->write(ModelFileLog, QStringLiteral("IM client ready (libmosquitto %1.%2.%3)").arg(major).arg(minor).arg(revision));
        m_initialized = true;
    }
    return true;
}

// Ends an earlier session, builds a new client and starts its network thread. Success is reported
// later by handleConnected; only local refusals and an attempt that cannot be started are answered
// from here. It replaces m_session and the inbox without a lock, so it belongs on the client's
// thread.
void KcIM::login(qint64 appId, const QString& identifier, int accountType, const QString& sign)
{
    if (appId < 0 || !KcIMTopics::isValidId(identifier)) {
        m_log->warn(QStringLiteral("sign-in refused locally: unusable application id or user id"));
        postResult(QLatin1String(RequestLogin), false, CodeInvalidParameter);
        return;
    }
    if (!initIM()) {
        postResult(QLatin1String(RequestLogin), false, CodeNetworkError);
        return;
    }
    stopSession(true);

    const QString host = resolvedHost();
    const quint16 port = resolvedPort();
    // The random part is eight hex digits, as in kcim-alice-0012ab34. A broker closes an existing
    // connection when the same client id connects again, so a fixed id would let two sign-ins of
    // one user cut each other off before the session notice could settle it.
    const QByteArray clientId = QStringLiteral("kcim-%1-%2")
                                    .arg(identifier)
                                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                    .toUtf8();

    auto session = std::make_unique<Session>();
    session->owner = this;
    session->generation = ++m_generation;
    mosquitto* mosq = mosquitto_new(clientId.constData(), true, session.get());
    if (!mosq) {
        m_log->warn(QStringLiteral("cannot create the MQTT client: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        postResult(QLatin1String(RequestLogin), false, CodeNetworkError);
        return;
    }
    // Version 5 is needed for the user properties that carry stream and number, and for the
    // no-local subscriptions.
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_reconnect_delay_set(mosq, ReconnectDelaySeconds, ReconnectDelayMaxSeconds, true);
    const QByteArray user = identifier.toUtf8();
    const QByteArray password = sign.toUtf8();
    mosquitto_username_pw_set(mosq, user.constData(), password.isEmpty() ? nullptr : password.constData());
    mosquitto_connect_v5_callback_set(mosq, &KcIMCallbacks::onConnect);
    mosquitto_disconnect_v5_callback_set(mosq, &KcIMCallbacks::onDisconnect);
    mosquitto_subscribe_callback_set(mosq, &KcIMCallbacks::onSubscribe);
    mosquitto_publish_v5_callback_set(mosq, &KcIMCallbacks::onPublish);
    mosquitto_message_v5_callback_set(mosq, &KcIMCallbacks::onMessage);

    m_session = std::move(session);
    {
        QMutexLocker locker(&m_mutex);
        m_mosq = mosq;
        m_appId = appId;
        m_uid = identifier;
        m_connected = false;
    }
    m_loginAnswered = false;
    m_loginFailureReported = false;
    m_sessionId = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                  + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    m_sessionAnnounced = false;
    {
        QMutexLocker locker(&m_mutex);
        // Each sign-in numbers its messages in a new stream, so number 1 of this session is not
        // mistaken for number 1 of the last. The outbox is swapped under the lock because
        // sendCustomC2GMsg and resend use it under the same lock.
        m_outbox = std::make_unique<KcIMOutbox>(QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    }
    m_inbox = KcIMInbox();
    m_gapTimer.stop();

    m_log->write(ModelFileLog, QStringLiteral("signing in as %1 at %2:%3 (application %4, account type %5)")
                                   .arg(identifier, host)
                                   .arg(port)
                                   .arg(appId)
                                   .arg(accountType));
    const int rc = mosquitto_connect_async(mosq, host.toUtf8().constData(), port, KeepAliveSeconds);
    // From here on callbacks may fire on the network thread, which is why the callbacks, the
    // session and the fresh state above are set first. The loop is started even when the
    // connection attempt failed, so that retryConnect finds it running.
    const int loop = mosquitto_loop_start(mosq);
    if (loop != MOSQ_ERR_SUCCESS) {
        m_log->warn(QStringLiteral("cannot start the MQTT network thread: %1").arg(mosquittoError(loop)));
        stopSession(true);
        reportLoginFailure(CodeNetworkError, false);
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        // Once connected, the network thread reconnects by itself; a first attempt that failed is
        // repeated here. The caller learns of the failure now.
        m_log->warn(QStringLiteral("cannot reach the broker at %1:%2 (%3); retrying").arg(host).arg(port).arg(mosquittoError(rc)));
        reportLoginFailure(CodeNetworkError, false);
        m_connectRetry.start();
    }
}

// Repeats the first connection attempt; the timer is one-shot and is armed again after each
// failure. Success here means only that an attempt is under way; handleConnected learns when it
// has got through.
void KcIM::retryConnect()
{
    int rc = MOSQ_ERR_NO_CONN;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_mosq)
            return;
        rc = mosquitto_reconnect_async(m_mosq);
    }
    if (rc == MOSQ_ERR_SUCCESS) {
        m_log->write(ModelFileLog, QStringLiteral("reaching the broker"));
        return;
    }
    m_connectRetry.start();
}

void KcIM::logout()
{
    if (!m_session)
        return;
    m_log->write(ModelFileLog, QStringLiteral("signing out %1").arg(identifier()));
    stopSession(true);
    QMutexLocker locker(&m_mutex);
    m_uid.clear();
}

void KcIM::createGroup(const QString& groupId)
{
    enqueueRequest(GroupRequest::Create, groupId);
}

void KcIM::joinGroup(const QString& groupId)
{
    enqueueRequest(GroupRequest::Join, groupId);
}

void KcIM::sendCustomC2GMsg(const QString& groupId, const QString& text)
{
    if (!KcIMTopics::isValidId(groupId)) {
        m_log->warn(QStringLiteral("message dropped: unusable group id \"%1\"").arg(groupId.left(64)));
        return;
    }
    const QByteArray payload = text.toUtf8();
    if (payload.size() > MaxMessageBytes) {
        m_log->warn(QStringLiteral("message of %1 bytes to group %2 dropped: too long").arg(payload.size()).arg(groupId));
        return;
    }
    // Held from numbering to publishing: two threads sending at once could otherwise take numbers
    // 7 and 8 and hand 8 over first. It also keeps stopSession from destroying the client in
    // between.
    QMutexLocker locker(&m_mutex);
    if (!m_mosq || !m_outbox) {
        m_log->warn(QStringLiteral("message to group %1 dropped: not signed in").arg(groupId));
        return;
    }
    const qint64 seq = m_outbox->add(groupId, payload, m_clock.elapsed());
    const QByteArray topic = KcIMTopics::groupMessageTopic(m_appId, groupId, m_uid).toUtf8();
    // QoS 1: while the connection is down libmosquitto keeps the message and sends it on reconnect;
    // what the broker took and then lost, members ask for again.
    const int rc = publishNumbered(topic, payload, m_outbox->stream(), seq);
    // MOSQ_ERR_NO_CONN is no failure here, since the library has queued the message. On other
    // errors the number is used up all the same, and the message stays in the outbox for resend.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) {
        m_log->warn(QStringLiteral("message %1 to group %2 not handed to the broker: %3; kept for members asking")
                        .arg(seq)
                        .arg(groupId, mosquittoError(rc)));
        return;
    }
    m_log->write(ModelFileLogMessages,
                 QStringLiteral("sent %1 bytes to group %2 as number %3%4")
                     .arg(payload.size())
                     .arg(groupId)
                     .arg(seq)
                     .arg(rc == MOSQ_ERR_NO_CONN ? QStringLiteral(" (waiting for the broker)") : QString()));
}

// Attaches stream and number as user properties, so the payload stays the plain text of the
// message. The lock is not taken here: the caller must hold m_mutex and have checked m_mosq, as
// sendCustomC2GMsg and resend do.
int KcIM::publishNumbered(const QByteArray& topic, const QByteArray& payload, const QByteArray& stream, qint64 seq)
{
    mosquitto_property* properties = nullptr;
    mosquitto_property_add_string_pair(&properties, MQTT_PROP_USER_PROPERTY, PropertyStream, stream.constData());
    mosquitto_property_add_string_pair(&properties, MQTT_PROP_USER_PROPERTY, PropertySeq,
                                       QByteArray::number(seq).constData());
    const int rc = mosquitto_publish_v5(m_mosq, nullptr, topic.constData(), payload.size(), payload.constData(), 1,
                                        false, properties);
    mosquitto_property_free_all(&properties);
    return rc;
}

void KcIM::setBrokerHost(const QString& host)
{
    m_host = host;
}

void KcIM::setBrokerPort(quint16 port)
{
    m_port = port;
}

QString KcIM::brokerHost() const
{
    return resolvedHost();
}

quint16 KcIM::brokerPort() const
{
    return resolvedPort();
}

bool KcIM::isConnected() const
{
    QMutexLocker locker(&m_mutex);
    return m_connected;
}

QString KcIM::identifier() const
{
    QMutexLocker locker(&m_mutex);
    return m_uid;
}

QStringList KcIM::joinedGroups() const
{
    return m_groups.values();
}

QString KcIM::resolvedHost() const
{
    if (!m_host.isEmpty())
        return m_host;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QString host = app->property(PropertyBrokerHost).toString();
        if (!host.isEmpty())
            return host;
    }
    return QLatin1String(DefaultBrokerHost);
}

quint16 KcIM::resolvedPort() const
{
    if (m_port != 0)
        return m_port;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        bool ok = false;
        const int port = app->property(PropertyBrokerPort).toInt(&ok);
        // A property of 1883, as a number or as text, is taken; 0, 70000 or a text that is no
        // number falls back to the default. The range is checked before the cast, which would turn
        // 70000 into 4464.
        if (ok && port > 0 && port <= 65535)
            return quint16(port);
    }
    return DefaultBrokerPort;
}

void KcIM::stopSession(bool notify)
{
    mosquitto* mosq = nullptr;
    bool wasConnected = false;
    {
        QMutexLocker locker(&m_mutex);
        mosq = m_mosq;
        // The handle is taken away under the lock first, so a thread in sendCustomC2GMsg either
        // finishes its publish before this point or finds no client.
        m_mosq = nullptr;
        wasConnected = m_connected;
        m_connected = false;
    }
    // Events already queued to this thread carry the old number and are dropped from now on.
    ++m_generation;
    if (mosq) {
        // The order matters: the disconnect makes the network loop end, loop_stop waits for its
        // thread, and only then may the client and, below, the session its callbacks point at be
        // freed. This must not run on the network thread, which would wait for itself.
        mosquitto_disconnect(mosq);
        mosquitto_loop_stop(mosq, false);
        mosquitto_destroy(mosq);
    }
    m_session.reset();
    if (!m_requests.isEmpty())
        m_log->write(ModelFileLog, QStringLiteral("%1 group request(s) dropped at sign-out").arg(m_requests.size()));
    m_requests.clear();
    m_requestRunning = false;
    m_requestTimer.stop();
    m_groups.clear();
    m_memberRecords.clear();
    m_ownedRegistry.clear();
    m_resubscriptions.clear();
    m_gapTimer.stop();
    m_connectRetry.stop();
    if (notify && wasConnected)
        emit sigConnectionChanged(false);
}

void KcIM::postResult(const QString& requestType, bool success, int code, const QString& groupId)
{
    QJsonObject result{{QLatin1String(KeyRequestType), requestType},
                       {QLatin1String(KeySuccess), success},
                       {QLatin1String(KeyErrorCode), code}};
    if (!groupId.isEmpty())
        result.insert(QLatin1String(KeyGroupId), groupId);
    m_log->write(ModelFileLog, QStringLiteral("%1 %2%3: code %4")
                                   .arg(requestType, groupId.isEmpty() ? QString() : groupId + QLatin1Char(' '),
                                        success ? QStringLiteral("succeeded") : QStringLiteral("failed"))
                                   .arg(code));
    // Queued, so that a caller reacting to the answer never re-enters the request that made it.
    QMetaObject::invokeMethod(this, [this, result] { emit sigResult(result); }, Qt::QueuedConnection);
}

// Keeps repeated failures down to one answer per login: with the broker unreachable, the first
// attempt reports CodeNetworkError and later ones stay silent. Passing always overrides this, so
// refused credentials are reported even after such an answer or after an earlier success.
void KcIM::reportLoginFailure(int code, bool always)
{
    if (!always && (m_loginAnswered || m_loginFailureReported))
        return;
    m_loginFailureReported = true;
    postResult(QLatin1String(RequestLogin), false, code);
}

void KcIM::handleConnected(quint64 generation, int reason)
{
    if (generation != m_generation)
        return;
    if (reason != 0) {
        const bool refused = isSignInRefusal(reason);
        m_log->warn(QStringLiteral("the broker refused the sign-in of %1 (reason %2)").arg(identifier()).arg(reason));
        // Raising the generation here also drops the disconnect event that follows the refusal,
        // which would otherwise be handled as a failure of its own. Only refused credentials
        // override an earlier answer; other reasons are told as a network error.
        stopSession(true);
        reportLoginFailure(refused ? CodeSignInRefused : CodeNetworkError, refused);
        return;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_connected = true;
    }
    m_log->write(ModelFileLog, QStringLiteral("connected to the broker as %1").arg(identifier()));
    emit sigConnectionChanged(true);
    if (!m_loginAnswered) {
        m_loginAnswered = true;
        postResult(QLatin1String(RequestLogin), true, CodeOk);
    }

    // Every connection starts clean: subscribe the groups again, and put back the retained records
    // in case the broker lost them (a restart without persistence).
    if (!m_groups.isEmpty()) {
        QStringList topics;
        for (const QString& group : qAsConst(m_groups))
            topics << KcIMTopics::groupSubscription(m_appId, group) << KcIMTopics::controlSubscription(m_appId, group);
        // One subscription covers all groups with two topics each: 3 groups give 6 topics and a
        // single message id. The id is remembered so that handleSubscribed passes these groups to
        // groupReady instead of looking for a group request.
        const int mid = subscribe(topics);
        if (mid >= 0)
            m_resubscriptions.insert(mid, m_groups.values());
    }
    for (auto it = m_ownedRegistry.cbegin(); it != m_ownedRegistry.cend(); ++it)
        publish(KcIMTopics::registryTopic(m_appId, it.key()), it.value(), true);
    for (auto it = m_memberRecords.cbegin(); it != m_memberRecords.cend(); ++it)
        publish(KcIMTopics::memberTopic(m_appId, it.key(), m_uid), it.value(), true);
    watchSession();
    m_inbox.restartWaits(nowMs());
    startNextRequest();
}

void KcIM::watchSession()
{
    const QString topic = KcIMTopics::sessionTopic(m_appId, m_uid);
    // Announced before subscribing, on this connection: the broker handles both in order, so the
    // retained id this client then reads is its own or a newer sign-in's, never a previous run's.
    // A reconnect only subscribes again: announcing then would push out a newer sign-in.
    if (!m_sessionAnnounced) {
        // If the announcement cannot be handed over, the flag stays false and the next connection
        // tries again. Subscribing now could read an older session's id and sign this client out.
        if (publish(topic, m_sessionId, true) < 0)
            return;
        m_sessionAnnounced = true;
    }
    subscribe({topic});
}

// Signs out when another sign-in has taken over. Sign-in A finds its own id and carries on; when
// the same user signs in as B, B's id replaces the retained one, A receives it, sees that it
// differs and ends its session. An empty payload is a cleared record and is ignored.
void KcIM::onSessionNotice(const QByteArray& payload)
{
    if (payload.isEmpty() || payload == m_sessionId)
        return;
    const QString uid = identifier();
    m_log->warn(QStringLiteral("%1 was signed in elsewhere; signing out").arg(uid));
    stopSession(true);
    {
        QMutexLocker locker(&m_mutex);
        m_uid.clear();
    }
    emit sigSignedInElsewhere();
}

// A connection that was up is reported lost by signal. Otherwise the event counts as a failed
// login, which reportLoginFailure keeps silent during later reconnects because the login has been
// answered by then.
void KcIM::handleDisconnected(quint64 generation, int reason)
{
    if (generation != m_generation)
        return;
    bool wasConnected = false;
    {
        QMutexLocker locker(&m_mutex);
        wasConnected = m_connected;
        m_connected = false;
    }
    if (wasConnected) {
        m_log->warn(QStringLiteral("lost the broker connection (reason %1); reconnecting").arg(reason));
        emit sigConnectionChanged(false);
    } else {
        reportLoginFailure(CodeNetworkError, false);
    }
    m_resubscriptions.clear();
    // A group request in progress starts over once the connection is back.
    if (m_requestRunning) {
        m_log->write(ModelFileLog, QStringLiteral("group request for %1 waits for the connection").arg(m_requests.first().groupId));
        m_requestRunning = false;
        m_requestTimer.stop();
    }
}

// Matches an acknowledgement by message id, first against the resubscriptions after a reconnect,
// then against the running request. Another id belongs to a subscription no step waits for, such
// as the session topic, or to an attempt that has been restarted since.
void KcIM::handleSubscribed(quint64 generation, int mid, const QVector<int>& granted)
{
    if (generation != m_generation)
        return;
    const bool refused = std::any_of(granted.cbegin(), granted.cend(), [](int code) { return code >= ReasonCodeFailure; });
    const auto again = m_resubscriptions.find(mid);
    if (again != m_resubscriptions.end()) {
        const QStringList groups = again.value();
        m_resubscriptions.erase(again);
        if (refused)
            m_log->warn(QStringLiteral("the broker refused subscribing groups again (message %1)").arg(mid));
        for (const QString& group : groups)
            groupReady(group, false);
        return;
    }
    if (!m_requestRunning || m_requests.first().mid != mid) {
        if (refused)
            m_log->warn(QStringLiteral("the broker refused a group subscription (message %1)").arg(mid));
        return;
    }
    GroupRequest& request = m_requests.first();
    if (refused) {
        m_log->warn(QStringLiteral("the broker refused the subscriptions for group %1").arg(request.groupId));
        finishRequest(false, CodeNotAuthorized);
        return;
    }
    if (request.stage == GroupRequest::Subscribing) {
        request.watching = true;
        // The broker sends the retained records right after the subscription acknowledgement and
        // acknowledges a later publication only after them: the probe's acknowledgement means
        // everything retained on those topics has arrived.
        request.stage = GroupRequest::Probing;
        request.mid = publish(KcIMTopics::probeTopic(m_appId, m_uid), QByteArray(), false);
        if (request.mid < 0)
            finishRequest(false, CodeNetworkError);
    } else if (request.stage == GroupRequest::Joining) {
        // Copied because finishRequest takes the request off the list and leaves the reference
        // dangling. The answer it posts is queued, so groupReady below still runs before the
        // caller sees it.
        const QString group = request.groupId;
        const bool first = !m_groups.contains(group);
        m_groups.insert(group);
        finishRequest(request.finalSuccess, request.finalCode);
        groupReady(group, first);
    }
}

// Moves the running request on when the broker has acknowledged its current publication. A create
// that finds the name free goes from Probing through Claiming and Recording to
// finishWithMembership; a join skips Claiming. Other acknowledgements, such as those of messages
// and control texts, are only logged when refused.
void KcIM::handlePublished(quint64 generation, int mid, int reason)
{
    if (generation != m_generation)
        return;
    if (!m_requestRunning || m_requests.first().mid != mid) {
        if (reason >= ReasonCodeFailure)
            m_log->warn(QStringLiteral("the broker refused a publication (message %1, reason %2)").arg(mid).arg(reason));
        return;
    }
    GroupRequest& request = m_requests.first();
    if (reason >= ReasonCodeFailure) {
        m_log->warn(QStringLiteral("the broker refused a publication for group %1 (reason %2)").arg(request.groupId).arg(reason));
        finishRequest(false, CodeNotAuthorized);
        return;
    }
    switch (request.stage) {
    case GroupRequest::Probing:
        afterProbe();
        break;
    case GroupRequest::Claiming:
        if (request.rivalClaim) {
            // The rival's claim reached the broker first, but ours overwrote it: put it back.
            publish(KcIMTopics::registryTopic(m_appId, request.groupId), request.rivalRecord, true);
            finishRequest(false, CodeGroupIdTaken);
            break;
        }
        // Stored only once the broker has accepted the claim, because handleConnected publishes
        // everything in m_ownedRegistry again after a reconnect; an unconfirmed claim in there
        // could overwrite another owner's record.
        m_ownedRegistry.insert(request.groupId, request.registryRecord);
        request.stage = GroupRequest::Recording;
        request.memberRecord = makeMemberRecord();
        request.mid = publish(KcIMTopics::memberTopic(m_appId, request.groupId, m_uid), request.memberRecord, true);
        if (request.mid < 0)
            finishRequest(false, CodeNetworkError);
        break;
    case GroupRequest::Recording:
        m_memberRecords.insert(request.groupId, request.memberRecord);
        finishWithMembership(true, CodeOk);
        break;
    default:
        break;
    }
}

// Decides from the retained records, which have all arrived by now, so a flag that is still false
// means there is no record. Create needs the registry record to be absent, join needs it to be
// present.
void KcIM::afterProbe()
{
    GroupRequest& request = m_requests.first();
    if (request.kind == GroupRequest::Create) {
        if (request.registrySeen) {
            if (request.owner == m_uid) {
                // The group is the user's own from before: the answer is a failure with
                // CodeGroupIdOwned, yet the client still subscribes, so messages flow as after a
                // success. The record is remembered so that it can be published again after a
                // reconnect.
                m_ownedRegistry.insert(request.groupId, request.registryRecord);
                finishWithMembership(false, CodeGroupIdOwned);
            } else {
                finishRequest(false, CodeGroupIdTaken);
            }
            return;
        }
        request.stage = GroupRequest::Claiming;
        request.registryRecord = makeRegistryRecord();
        request.mid = publish(KcIMTopics::registryTopic(m_appId, request.groupId), request.registryRecord, true);
        if (request.mid < 0)
            finishRequest(false, CodeNetworkError);
        return;
    }

    if (!request.registrySeen) {
        finishRequest(false, CodeGroupNotFound);
        return;
    }
    // The same pattern as for an owned group: the retained member record outlives a session but
    // the subscription does not, so the client subscribes although the join is answered with
    // CodeAlreadyGroupMember.
    if (request.memberSeen) {
        m_memberRecords.insert(request.groupId, request.memberRecord);
        finishWithMembership(false, CodeAlreadyGroupMember);
        return;
    }
    request.stage = GroupRequest::Recording;
    request.memberRecord = makeMemberRecord();
    request.mid = publish(KcIMTopics::memberTopic(m_appId, request.groupId, m_uid), request.memberRecord, true);
    if (request.mid < 0)
        finishRequest(false, CodeNetworkError);
}

void KcIM::finishWithMembership(bool success, int code)
{
    // The answer waits for the group subscription, so that the caller's first message after it
    // can already be answered.
    GroupRequest& request = m_requests.first();
    // Kept in the request because handleSubscribed gives the answer; a false value still leads to
    // a subscribed group.
    request.finalSuccess = success;
    request.finalCode = code;
    request.stage = GroupRequest::Joining;
    request.mid = subscribe({KcIMTopics::groupSubscription(m_appId, request.groupId),
                             KcIMTopics::controlSubscription(m_appId, request.groupId)});
    if (request.mid < 0)
        finishRequest(false, CodeNetworkError);
}

// Sorts a publication by its topic: the session notice first, then group messages, control
// messages and, while a request runs, the two records it watches. Group traffic counts only for
// groups in m_groups, which handleSubscribed fills.
void KcIM::handleMessage(quint64 generation, const QString& topic, const QByteArray& payload, const QByteArray& stream,
                         qint64 seq)
{
    if (generation != m_generation)
        return;

    if (topic == KcIMTopics::sessionTopic(m_appId, m_uid)) {
        onSessionNotice(payload);
        return;
    }

    QString groupId;
    QString sender;
    if (KcIMTopics::parseGroupMessageTopic(m_appId, topic, &groupId, &sender)) {
        if (!m_groups.contains(groupId)) {
            m_log->write(ModelFileLogMessages, QStringLiteral("dropped a message of group %1, not joined").arg(groupId));
            return;
        }
        if (sender == m_uid)
            return; // sent by this user from another connection: never back to the sender
        m_log->write(ModelFileLogMessages, QStringLiteral("received %1 bytes in group %2 from %3 (number %4)")
                                               .arg(payload.size())
                                               .arg(groupId, sender)
                                               .arg(seq));
        if (stream.isEmpty()) {
            // A client that does not number its messages: handed on as it comes.
            applyInbox(KcIMInbox::Actions{{KcIMInbox::Delivery{groupId, sender, payload}}, {}, {}});
            return;
        }
        applyInbox(m_inbox.onMessage(groupId, sender, stream, seq, payload, nowMs()));
        return;
    }
    if (KcIMTopics::parseControlTopic(m_appId, topic, &groupId, &sender)) {
        if (m_groups.contains(groupId) && sender != m_uid)
            handleControl(groupId, sender, payload);
        return;
    }

    // Registry and member topics matter only to the request that watches them. An empty payload is
    // a cleared retained record, so it does not count as seen.
    if (m_requestRunning) {
        GroupRequest& request = m_requests.first();
        if (topic == KcIMTopics::registryTopic(m_appId, request.groupId)) {
            if (!payload.isEmpty())
                onRegistryRecord(payload);
            return;
        }
        if (topic == KcIMTopics::memberTopic(m_appId, request.groupId, m_uid)) {
            if (!payload.isEmpty() && request.stage <= GroupRequest::Probing) {
                request.memberSeen = true;
                request.memberRecord = payload;
            }
            return;
        }
    }
    m_log->write(ModelFileLogMessages, QStringLiteral("ignored a publication on %1").arg(topic.left(200)));
}

// Handles the bookkeeping by which members fill gaps. If A's head says 9 and B has seen up to 7, B
// can send resend for 8 to 9, and A publishes them again or answers gone for what it no longer
// keeps. A sync makes the receivers state their heads. Control messages go to the whole group, so
// resend and gone name their addressee in "to".
void KcIM::handleControl(const QString& groupId, const QString& sender, const QByteArray& payload)
{
    QJsonParseError error{};
    const QJsonObject control = KcJsonText::parse(payload, &error).object();
    if (error.error != QJsonParseError::NoError || control.isEmpty()) {
        m_log->warn(QStringLiteral("dropped an unreadable bookkeeping message of %1 in group %2").arg(sender, groupId));
        return;
    }
    const QString type = control.value(QLatin1String("type")).toString();
    const QByteArray stream = control.value(QLatin1String("stream")).toString().toUtf8().left(64);
    // A missing or non-numeric field becomes -1, which resend refuses because its ranges start at
    // 1. JSON numbers are read as doubles, exact for whole numbers up to 2^53.
    const auto number = [&control](const char* key) {
        const QJsonValue value = control.value(QLatin1String(key));
        return value.isDouble() ? qint64(value.toDouble()) : qint64(-1);
    };
    const bool toMe = control.value(QLatin1String("to")).toString() == m_uid;
    if (type == QLatin1String(ControlSync)) {
        publishHead(groupId);
    } else if (type == QLatin1String(ControlHead)) {
        applyInbox(m_inbox.onHead(groupId, sender, stream, number("seq"), nowMs()));
    } else if (type == QLatin1String(ControlResend)) {
        if (toMe)
            resend(groupId, sender, stream, number("from"), number("upto"));
    } else if (type == QLatin1String(ControlGone)) {
        if (toMe)
            applyInbox(m_inbox.onGone(groupId, sender, stream, number("from"), number("upto"), nowMs()));
    } else {
        m_log->write(ModelFileLogMessages, QStringLiteral("ignored bookkeeping \"%1\" of %2").arg(type.left(20), sender));
    }
}

// Called once the group's topics are acknowledged, on joining and after a reconnect. Asking
// earlier could miss the answers, since control messages are not retained.
void KcIM::groupReady(const QString& groupId, bool firstJoin)
{
    m_inbox.joined(groupId, firstJoin, nowMs());
    // The broker may have lost what this client sent before: the members learn its newest number
    // and ask for what they miss; and this client learns theirs.
    publishHead(groupId);
    publishControl(groupId, QJsonObject{{QLatin1String("type"), QLatin1String(ControlSync)}});
}

void KcIM::publishHead(const QString& groupId)
{
    QByteArray stream;
    qint64 head = 0;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_outbox)
            return;
        stream = m_outbox->stream();
        head = m_outbox->head(groupId);
    }
    publishControl(groupId, QJsonObject{{QLatin1String("type"), QLatin1String(ControlHead)},
                                        {QLatin1String("stream"), QString::fromUtf8(stream)},
                                        {QLatin1String("seq"), double(head)}});
}

void KcIM::publishControl(const QString& groupId, const QJsonObject& control)
{
    publish(KcIMTopics::controlTopic(m_appId, groupId, m_uid), compactJson(control).toUtf8(), false);
}

void KcIM::resend(const QString& groupId, const QString& requester, const QByteArray& stream, qint64 from, qint64 upto)
{
    // Bounds the work one request can cause: 1 to MaxRequest is answered, 1 to MaxRequest + 1 is
    // not, and neither is the -1 of a missing field.
    if (from < 1 || upto < from || upto - from >= KcIMInbox::MaxRequest) {
        m_log->warn(QStringLiteral("%1 asked for messages %2 to %3 of group %4; not answered").arg(requester).arg(from).arg(upto).arg(groupId));
        return;
    }
    QList<QPair<qint64, qint64>> gone;
    QList<KcIMOutbox::Kept> kept;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_outbox || !m_mosq)
            return;
        if (stream != m_outbox->stream()) {
            // Sent by an earlier sign-in of this user: nothing of it is kept.
            gone.append({from, upto});
        } else {
            kept = m_outbox->range(groupId, from, upto, &gone);
            const QByteArray topic = KcIMTopics::groupMessageTopic(m_appId, groupId, m_uid).toUtf8();
            // The repeats go out on the ordinary group topic under their old stream and numbers,
            // so they reach the group's other subscribers too, not just the member who asked.
            for (const KcIMOutbox::Kept& message : qAsConst(kept))
                publishNumbered(topic, message.payload, stream, message.seq);
        }
    }
    m_log->write(ModelFileLog, QStringLiteral("sent %1 message(s) of group %2 again for %3").arg(kept.size()).arg(groupId, requester));
    for (const auto& range : qAsConst(gone)) {
        publishControl(groupId, QJsonObject{{QLatin1String("type"), QLatin1String(ControlGone)},
                                            {QLatin1String("to"), requester},
                                            {QLatin1String("stream"), QString::fromUtf8(stream)},
                                            {QLatin1String("from"), double(range.first)},
                                            {QLatin1String("upto"), double(range.second)}});
    }
}

// Carries out what the inbox decided in a fixed order: notes to the log, requests for missing
// numbers, deliveries, and last the gap timer. Each delivery is signalled twice, without and with
// the sender, so a listener connected to both gets the text twice.
void KcIM::applyInbox(const KcIMInbox::Actions& actions)
{
    for (const QString& note : actions.notes)
        m_log->warn(note);
    for (const KcIMInbox::Request& request : actions.requests) {
        m_log->write(ModelFileLog, QStringLiteral("asking %1 for its messages %2 to %3 of group %4")
                                       .arg(request.sender)
                                       .arg(request.from)
                                       .arg(request.upto)
                                       .arg(request.group));
        publishControl(request.group, QJsonObject{{QLatin1String("type"), QLatin1String(ControlResend)},
                                                  {QLatin1String("to"), request.sender},
                                                  {QLatin1String("stream"), QString::fromUtf8(request.stream)},
                                                  {QLatin1String("from"), double(request.from)},
                                                  {QLatin1String("upto"), double(request.upto)}});
    }
    for (const KcIMInbox::Delivery& delivery : actions.deliveries) {
        const QString text = QString::fromUtf8(delivery.payload);
        emit sigRecMsg(delivery.group, text);
        emit sigRecMsgFrom(delivery.group, delivery.sender, text);
    }
    if (m_inbox.waiting()) {
        // Starting a running QTimer resets it: with a message every 100 ms the 250 ms would never
        // run out and onGapTimer would not be called.
        if (!m_gapTimer.isActive())
            m_gapTimer.start();
    } else {
        m_gapTimer.stop();
    }
}

void KcIM::onGapTimer()
{
    if (!isConnected())
        return;
    applyInbox(m_inbox.onTimer(nowMs()));
}

// Reads a registry record for the running request; its meaning depends on the stage. Up to the
// probe it shows that the group exists and who owns it. While a claim is out, another owner's
// record is a rival: if A's claim reaches the broker before B's, B receives A's record ahead of
// its own acknowledgement, puts it back and fails, while A is already past Claiming and ignores
// B's record. This relies on the broker keeping its sending order.
void KcIM::onRegistryRecord(const QByteArray& payload)
{
    GroupRequest& request = m_requests.first();
    QJsonParseError error{};
    const QJsonDocument document = KcJsonText::parse(payload, &error);
    QString owner;
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Something holds the group's name: treat the group as taken by someone else.
        m_log->warn(QStringLiteral("malformed registry record of group %1 (%2 bytes)").arg(request.groupId).arg(payload.size()));
    } else {
        owner = document.object().value(QLatin1String("owner")).toString();
    }

    if (request.stage == GroupRequest::Subscribing || request.stage == GroupRequest::Probing) {
        request.registrySeen = true;
        request.owner = owner;
        request.registryRecord = payload;
    } else if (request.stage == GroupRequest::Claiming && owner != m_uid) {
        request.rivalClaim = true;
        request.rivalRecord = payload;
    }
}

void KcIM::enqueueRequest(GroupRequest::Kind kind, const QString& groupId)
{
    const QString type = QLatin1String(kind == GroupRequest::Create ? RequestCreateGroup : RequestJoinGroup);
    if (!KcIMTopics::isValidId(groupId)) {
        m_log->warn(QStringLiteral("%1 refused: unusable group id \"%2\"").arg(type, groupId.left(64)));
        postResult(type, false, CodeInvalidParameter, groupId);
        return;
    }
    // A session is enough; the connection need not be up yet. A request made right after login
    // waits in the list until handleConnected starts it.
    if (!m_session) {
        postResult(type, false, CodeNotLoggedIn, groupId);
        return;
    }
    GroupRequest request;
    request.kind = kind;
    request.groupId = groupId;
    m_requests.append(request);
    startNextRequest();
}

void KcIM::startNextRequest()
{
    if (m_requestRunning || m_requests.isEmpty())
        return;
    // Without a connection the request waits for it: handleConnected starts it.
    if (!isConnected())
        return;
    // Everything but the kind and the group id is reset, as a restarted request must not keep
    // registrySeen, a rival's claim or a message id from its previous attempt.
    GroupRequest& request = m_requests.first();
    GroupRequest fresh;
    fresh.kind = request.kind;
    fresh.groupId = request.groupId;
    request = fresh;
    m_requestRunning = true;
    m_requestTimer.start();
    if (request.kind == GroupRequest::Join && m_groups.contains(request.groupId)) {
        finishRequest(false, CodeAlreadyGroupMember);
        return;
    }
    request.stage = GroupRequest::Subscribing;
    request.mid = subscribe({KcIMTopics::registryTopic(m_appId, request.groupId),
                             KcIMTopics::memberTopic(m_appId, request.groupId, m_uid)});
    if (request.mid < 0)
        finishRequest(false, CodeNetworkError);
}

// Ends the running request with its answer. It removes the first entry, so a reference to
// m_requests.first() is dead afterwards; callers return at once or work on copies.
void KcIM::finishRequest(bool success, int code)
{
    const GroupRequest request = m_requests.takeFirst();
    m_requestRunning = false;
    m_requestTimer.stop();
    if (request.watching && isConnected())
        unsubscribe({KcIMTopics::registryTopic(m_appId, request.groupId),
                     KcIMTopics::memberTopic(m_appId, request.groupId, m_uid)});
    postResult(QLatin1String(request.kind == GroupRequest::Create ? RequestCreateGroup : RequestJoinGroup), success,
               code, request.groupId);
    // Queued, so a row of requests that fail at once does not nest startNextRequest and
    // finishRequest ever deeper.
    QMetaObject::invokeMethod(this, &KcIM::startNextRequest, Qt::QueuedConnection);
}

// Used when the request timer runs out. The flag must be cleared first, as startNextRequest
// returns while it is set; without a connection the request then waits for handleConnected. Late
// acknowledgements of the abandoned attempt no longer match the new message id.
void KcIM::restartRequest()
{
    if (!m_requestRunning)
        return;
    m_requestRunning = false;
    m_requestTimer.stop();
    startNextRequest();
}

// Returns the message id that handleSubscribed later matches, or -1 on failure. It reads m_mosq
// without the lock, so it belongs on the client's thread, the one that replaces the handle.
int KcIM::subscribe(const QStringList& topics)
{
    if (!m_mosq)
        return -1;
    QList<QByteArray> encoded;
    QVector<char*> pointers;
    for (const QString& topic : topics)
        encoded.append(topic.toUtf8());
    // A second pass takes the pointers once the list is complete; encoded must outlive the call,
    // since libmosquitto reads the topics through these bare pointers.
    for (QByteArray& topic : encoded)
        pointers.append(topic.data());
    int mid = -1;
    // No-local: what this connection publishes is never delivered back to it.
    const int rc = mosquitto_subscribe_multiple(m_mosq, &mid, pointers.size(), pointers.data(), 1,
                                                MQTT_SUB_OPT_NO_LOCAL, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        m_log->warn(QStringLiteral("cannot subscribe: %1").arg(mosquittoError(rc)));
        return -1;
    }
    return mid;
}

void KcIM::unsubscribe(const QStringList& topics)
{
    if (!m_mosq)
        return;
    QList<QByteArray> encoded;
    QVector<char*> pointers;
    for (const QString& topic : topics)
        encoded.append(topic.toUtf8());
    for (QByteArray& topic : encoded)
        pointers.append(topic.data());
    const int rc = mosquitto_unsubscribe_multiple(m_mosq, nullptr, pointers.size(), pointers.data(), nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        m_log->warn(QStringLiteral("cannot unsubscribe: %1").arg(mosquittoError(rc)));
}

// Publishes at QoS 1 and returns the message id for handlePublished, or -1. Unlike
// sendCustomC2GMsg it treats MOSQ_ERR_NO_CONN as a failure too, so a group request then ends with
// CodeNetworkError. Registry, member and session records are retained for later subscribers;
// probes and control messages are not.
int KcIM::publish(const QString& topic, const QByteArray& payload, bool retain)
{
    if (!m_mosq)
        return -1;
    int mid = -1;
    const QByteArray encodedTopic = topic.toUtf8();
    const int rc = mosquitto_publish_v5(m_mosq, &mid, encodedTopic.constData(), payload.size(), payload.constData(), 1,
                                        retain, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        m_log->warn(QStringLiteral("cannot publish on %1: %2").arg(topic, mosquittoError(rc)));
        return -1;
    }
    return mid;
}

// The owner must be the exact user id, because afterProbe and onRegistryRecord decide ownership by
// comparing the two; the creation time is not read by them.
QByteArray KcIM::makeRegistryRecord() const
{
    const QJsonObject record{{QLatin1String("owner"), m_uid},
                             {QLatin1String("created"), QDateTime::currentMSecsSinceEpoch()}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

QByteArray KcIM::makeMemberRecord() const
{
    const QJsonObject record{{QLatin1String("uid"), m_uid},
                             {QLatin1String("joined"), QDateTime::currentMSecsSinceEpoch()}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}
