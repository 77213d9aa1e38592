#include "kcbrokerprobe.h"

#include <mosquitto.h>

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <mutex>

namespace {

constexpr int KeepAliveSeconds = 10;
constexpr int LoopSliceMs = 20;
// The connection's answer, or -1 while none came.
struct ProbeState
{
    int reason = -1;
};

std::once_flag s_libraryOnce;

void onConnect(mosquitto*, void* obj, int reason)
{
    static_cast<ProbeState*>(obj)->reason = reason;
}

} // namespace

KcBrokerProbe::KcBrokerProbe(const QString& host, int port)
    : m_host(host)
    , m_port(port)
{
}

KcBrokerProbe::Result KcBrokerProbe::signIn(const QString& user, const QString& password, int timeoutMs) const
{
    std::call_once(s_libraryOnce, [] { mosquitto_lib_init(); });
    ProbeState state;
    // Its own client id, so that the probe never replaces the session of the user's real client.
    const QByteArray clientId =
        "classroom-services-probe-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    mosquitto* mosq = mosquitto_new(clientId.constData(), true, &state);
    if (!mosq)
        return Result::Unreachable;
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    mosquitto_username_pw_set(mosq, userBytes.constData(), passwordBytes.constData());
    mosquitto_connect_callback_set(mosq, &onConnect);

    Result result = Result::Unreachable;
    const QDeadlineTimer deadline(timeoutMs);
    if (mosquitto_connect(mosq, m_host.toUtf8().constData(), m_port, KeepAliveSeconds) == MOSQ_ERR_SUCCESS) {
        while (state.reason < 0 && !deadline.hasExpired()) {
            if (mosquitto_loop(mosq, LoopSliceMs, 1) != MOSQ_ERR_SUCCESS)
                break; // the broker closed the connection (after a refusal the callback has run)
        }
        if (state.reason == 0)
            result = Result::Accepted;
        else if (state.reason > 0)
            result = Result::Refused;
        mosquitto_disconnect(mosq);
        mosquitto_loop(mosq, LoopSliceMs, 1);
    }
    mosquitto_destroy(mosq);
    return result;
}
