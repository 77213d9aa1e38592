#pragma once

#include "kcfaultinjector.h"
#include "kcservicereply.h"

#include <QString>

#include <functional>
#include <optional>

struct KcServiceRequest;

// What tests arm on the services' next requests, for every endpoint alike: a fault ("_test/faults":
// "endpoint" (an api path as the clients send it, or "*"), "mode" ("none", "delay", "error",
// "garbage", "refuse"; "none" with "*" clears all), "count" (requests, default 1; -1 until
// cleared), "ms" (a delay before handling)) and a canned answer ("_test/replies": "endpoint",
// "body" (a JSON object, or its text), "count"), for replies a back end should never give.
// Safe to use from the server's worker threads.
class KcTestControls
{
public:
    using EndpointKnown = std::function<bool(const QString& endpoint)>;
    using StillServing = std::function<bool()>;

    // The server answers whether an endpoint exists and whether it still serves (delays give up
    // when it stops).
    KcTestControls(EndpointKnown endpointKnown, StillServing stillServing);

    KcServiceReply armFault(const KcServiceRequest& request);
    KcServiceReply armReply(const KcServiceRequest& request);

    // Runs what is armed for one request of endpoint: the answer to give in place of the real
    // one, or none after an injected delay (or with nothing armed).
    std::optional<KcServiceReply> intercept(const QString& endpoint);

    // endpoint as a client may name it ("/api/user/userinfo/"), as the controls key it.
    static QString endpointKey(const QString& endpoint);

private:
    KcFaultInjector m_injector;
    EndpointKnown m_endpointKnown;
    StillServing m_stillServing;
};
