#pragma once

#include "kcservicerequest.h"

#include <QFile>
#include <QJsonArray>
#include <QMutex>
#include <QString>

// Keeps every request the services receive as one JSON line per request {"path", "method",
// "params"} appended to a file readable by its owner only, and in memory when the test controls
// serve them, so tests can read back what arrived. Passwords and signatures are replaced by a mark.
class KcRequestRecorder
{
public:
    static constexpr char SecretMark[] = "***";

    // An empty path writes no file; keepInMemory keeps the requests for requests().
    bool open(const QString& path, bool keepInMemory, QString* error);
    void record(const KcServiceRequest& request);
    QJsonArray requests() const;

    // Whether a parameter of that name holds a secret (a password or a signature).
    static bool isSecret(const QString& name);

private:
    mutable QMutex m_mutex;
    QFile m_file;
    bool m_keepInMemory = false;
    QJsonArray m_requests;
};
