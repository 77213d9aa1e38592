#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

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

private:
    struct Armed
    {
        Fault fault;
        int remaining = 0; // -1: until cleared
    };
    QMutex m_mutex;
    QHash<QString, Armed> m_armed;
};
