#include "kcbrokeraccounts.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>

namespace {

// How long a getsign request may wait for the broker to take a new entry.
constexpr int ConfirmTimeoutMs = 3000;
// One probe's wait for the broker's answer, and the pause between probes while the reload runs.
constexpr int ProbeTimeoutMs = 1000;
constexpr int ProbePauseMs = 25;

void log(const QString& text)
{
    std::fprintf(stderr, "classroom-services: %s\n", text.toUtf8().constData());
}

} // namespace

KcBrokerAccounts::KcBrokerAccounts(const QString& passwordFile, const QString& pidFile, const QString& brokerHost,
                                   int brokerPort)
    : m_file(passwordFile)
    , m_reloader(pidFile)
    , m_probe(brokerHost, brokerPort)
{
}

bool KcBrokerAccounts::admit(const QString& user, const QString& password)
{
    QMutexLocker locker(&m_mutex);
    QString error;
    bool reloaded = false;
    if (!m_file.holds(user, password)) {
        if (!m_file.setPassword(user, password, &error)) {
            log(error);
            return false;
        }
        log(QStringLiteral("broker account of user %1 set").arg(user));
        if (!m_reloader.reload(&error))
            log(error);
        reloaded = true;
    }

    const QDeadlineTimer deadline(ConfirmTimeoutMs);
    while (!deadline.hasExpired()) {
        const int wait = int(qMin<qint64>(ProbeTimeoutMs, qMax<qint64>(1, deadline.remainingTime())));
        switch (m_probe.signIn(user, password, wait)) {
        case KcBrokerProbe::Result::Accepted:
            return true;
        case KcBrokerProbe::Result::Unreachable:
            // A broker that is down reads the file when it starts again.
            log(QStringLiteral("the MQTT broker is not reachable; user %1 signs in once it is").arg(user));
            return true;
        case KcBrokerProbe::Result::Refused:
            // The reload runs in the broker's own time; a file written earlier may not be loaded yet.
            if (!reloaded) {
                if (!m_reloader.reload(&error))
                    log(error);
                reloaded = true;
            }
            QThread::msleep(ProbePauseMs);
            break;
        }
    }
    log(QStringLiteral("the MQTT broker did not accept user %1 within %2 ms").arg(user).arg(ConfirmTimeoutMs));
    return true;
}
