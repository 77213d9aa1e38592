#pragma once

#include <QString>

// Makes the MQTT broker re-read its password file: SIGHUP to the process named in the broker's pid
// file, once that process is checked to be a mosquitto of this service's own user (a stale pid
// file must never let the service signal another program).
class KcBrokerReloader
{
public:
    explicit KcBrokerReloader(const QString& pidFile);

    // False with error when the pid file names no such process or the signal cannot be sent.
    bool reload(QString* error) const;

private:
    QString m_pidFile;
};
