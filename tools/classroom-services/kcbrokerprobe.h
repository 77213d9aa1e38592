#pragma once

#include <QString>

// Signs in to the MQTT broker once, to learn whether it accepts a user name and password now.
// Each call makes its own short-lived connection; safe from any thread.
class KcBrokerProbe
{
public:
    enum class Result { Accepted, Refused, Unreachable };

    KcBrokerProbe(const QString& host, int port);

    // Waits at most timeoutMs for the broker's answer; no answer in time counts as unreachable.
    Result signIn(const QString& user, const QString& password, int timeoutMs) const;

private:
    QString m_host;
    int m_port = 0;
};
