#pragma once

#include "kcservicerequest.h"

#include <QFile>
#include <QJsonArray>
#include <QMutex>
#include <QString>

// Keeps every request the services receive, in memory and, when asked, as one JSON line per
// request {"path", "method", "params"} appended to a file, so tests can read back what arrived.
class KcRequestRecorder
{
public:
    // An empty path keeps the requests in memory only.
    bool open(const QString& path, QString* error);
    void record(const KcServiceRequest& request);
    QJsonArray requests() const;

private:
    mutable QMutex m_mutex;
    QFile m_file;
    QJsonArray m_requests;
};
