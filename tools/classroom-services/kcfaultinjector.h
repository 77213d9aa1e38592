#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <optional>

// Faults that tests ask for on the next requests of named endpoints: a delay before the request
// is handled, then optionally an HTTP 500, an unreadable body or a refusal ("success": false).
// Safe to use from the server's worker threads.
class KcFaultInjector
{
public:
    enum class Kind { None, Delay, ServerError, Garbage, Refuse };
    struct Fault
    {
        Kind kind = Kind::None;
        int delayMs = 0;
    };

    // The next count requests of endpoint (a path without slashes, or "*" for every endpoint that
    // consults the injector) get the fault; count -1 keeps it until it is replaced or cleared.
    void set(const QString& endpoint, const Fault& fault, int count);
    void clear();
    // The fault for one request of the endpoint, counted off.
    Fault take(const QString& endpoint);

    // "none", "delay", "error", "garbage", "refuse".
    static bool parseKind(const QString& text, Kind* kind);

    // The next count requests of endpoint are answered with body (HTTP 200) in place of the real
    // answer, so that clients can be shown replies a back end should never give; count -1 keeps
    // it until cleared. Independent of the faults above.
    void setReply(const QString& endpoint, const QJsonObject& body, int count);
    // The canned answer for one request of the endpoint, counted off.
    std::optional<QJsonObject> takeReply(const QString& endpoint);

private:
    struct Armed
    {
        Fault fault;
        int remaining = 0; // -1: until cleared
    };
    struct ArmedReply
    {
        QJsonObject body;
        int remaining = 0; // -1: until cleared
    };
    QMutex m_mutex;
    QHash<QString, Armed> m_armed;
    QHash<QString, ArmedReply> m_replies;
};
