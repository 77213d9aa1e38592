#pragma once

#include "kcbrokerpasswordfile.h"
#include "kcbrokerprobe.h"
#include "kcbrokerreloader.h"

#include <QMutex>
#include <QString>

// The classrooms' accounts on the MQTT broker: the IM signature this service issues for a user is
// that user's broker password. admit() writes the user's entry into the broker's password file,
// makes the broker reload it and waits until a probe sign-in as that user is accepted, so that the
// classroom's sign-in right after the reply is accepted too. Safe from the server's worker threads
// (one admission at a time). Passwords and signatures are never logged.
class KcBrokerAccounts
{
public:
    KcBrokerAccounts(const QString& passwordFile, const QString& pidFile, const QString& brokerHost, int brokerPort);

    // False (logged) only when the password file cannot be written; a broker that does not confirm
    // in time is logged and the signature is handed out all the same.
    bool admit(const QString& user, const QString& password);

private:
    QMutex m_mutex;
    KcBrokerPasswordFile m_file;
    KcBrokerReloader m_reloader;
    KcBrokerProbe m_probe;
};
