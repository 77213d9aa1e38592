/*
 * Lets tests arm faults and canned answers that replace or hold up later requests. The arm methods
 * validate a request's parameters and store the result in m_injector under a normalised endpoint
 * key; intercept looks things up by the same key and turns what it finds into a reply. Faults come
 * before canned answers, so an injected error, garbage or refusal returns without asking for a
 * canned one.
 */
#include "kctestcontrols.h"

#include "kcservicerequest.h"

#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace {

constexpr int ErrBadParameter = 1;
constexpr int ErrInjected = 99;
constexpr char AnyEndpoint[] = "*";

// Injected delays wait in slices, so that a stopping server is not held up by them.
constexpr int DelaySliceMs = 20;
constexpr int MaxDelayMs = 600000;

// "count": requests, default 1; -1 until cleared.
bool countParam(const KcServiceRequest& request, int* count)
{
    // Starts as true because the default of 1 skips toInt; text that is not a number clears it.
    bool ok = true;
    *count = request.hasParam(QStringLiteral("count")) ? request.param(QStringLiteral("count")).toInt(&ok) : 1;
    return ok && *count >= -1;
}

// "body": a JSON object, given as one or as its text.
std::optional<QJsonObject> bodyParam(const KcServiceRequest& request)
{
    const QJsonValue value = request.params.value(QStringLiteral("body"));
    if (value.isObject())
        return value.toObject();
    // Malformed JSON gives a null document and an array gives a non-object one, so one isObject
    // test refuses both.
    const QJsonDocument document = QJsonDocument::fromJson(request.param(QStringLiteral("body")).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

KcTestControls::KcTestControls(EndpointKnown endpointKnown, StillServing stillServing)
    : m_endpointKnown(std::move(endpointKnown))
    , m_stillServing(std::move(stillServing))
{
}

QString KcTestControls::endpointKey(const QString& endpoint)
{
    // Spaces go first, since they would hide the slashes: " /api/user/userinfo/ " becomes
    // "api/user/userinfo".
    QString key = endpoint.trimmed();
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

KcServiceReply KcTestControls::armFault(const KcServiceRequest& request)
{
    KcFaultInjector::Fault fault;
    if (!KcFaultInjector::parseKind(request.param(QStringLiteral("mode")), &fault.kind))
        return KcServiceReply::fail(ErrBadParameter, QStringLiteral("mode must be none, delay, error, garbage or refuse"));
    const QString endpoint = endpointKey(request.param(QStringLiteral("endpoint")));
    // "*" skips the lookup, as it names no real endpoint.
    if (endpoint != QLatin1String(AnyEndpoint) && !m_endpointKnown(endpoint))
        return KcServiceReply::fail(ErrBadParameter, QStringLiteral("endpoint must be an api path of these services or *"));
    int count = 0;
    bool delayOk = true;
    fault.delayMs = request.hasParam(QStringLiteral("ms")) ? request.param(QStringLiteral("ms")).toInt(&delayOk) : 0;
    if (!countParam(request, &count) || !delayOk || fault.delayMs < 0 || fault.delayMs > MaxDelayMs)
        return KcServiceReply::fail(ErrBadParameter, QStringLiteral("count must be -1 or more, ms from 0 to %1").arg(MaxDelayMs));
    // "none" empties the injector only together with "*"; for a named endpoint it is set like any
    // other fault.
    if (fault.kind == KcFaultInjector::Kind::None && endpoint == QLatin1String(AnyEndpoint))
        m_injector.clear();
    else
        m_injector.set(endpoint, fault, count);
    return KcServiceReply::ok(QJsonObject{{"endpoint", endpoint}, {"count", count}, {"ms", fault.delayMs}});
}

KcServiceReply KcTestControls::armReply(const KcServiceRequest& request)
{
    const QString endpoint = endpointKey(request.param(QStringLiteral("endpoint")));
    if (!m_endpointKnown(endpoint))
        return KcServiceReply::fail(ErrBadParameter, QStringLiteral("endpoint must be an api path of these services"));
    const std::optional<QJsonObject> body = bodyParam(request);
    int count = 0;
    if (!body || !countParam(request, &count))
        return KcServiceReply::fail(ErrBadParameter, QStringLiteral("body must be a JSON object, count -1 or more"));
    m_injector.setReply(endpoint, *body, count);
    return KcServiceReply::ok(QJsonObject{{"endpoint", endpoint}, {"count", count}});
}

std::optional<KcServiceReply> KcTestControls::intercept(const QString& endpoint)
{
    const QString key = endpointKey(endpoint);
    const KcFaultInjector::Fault fault = m_injector.take(key);
    // The delay holds for every kind of fault, as it runs before the switch. It is rounded up to
    // whole slices: 50 ms sleeps three times 20 ms. When the server stops, the wait ends after the
    // current slice and the switch still runs.
    for (int waited = 0; waited < fault.delayMs && m_stillServing(); waited += DelaySliceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(DelaySliceMs));
    switch (fault.kind) {
    case KcFaultInjector::Kind::ServerError:
        return KcServiceReply::fail(ErrInjected, QStringLiteral("injected server error"), 500);
    case KcFaultInjector::Kind::Garbage:
        return KcServiceReply::text(QByteArrayLiteral("abc"));
    case KcFaultInjector::Kind::Refuse:
        return KcServiceReply::fail(ErrInjected, QStringLiteral("injected refusal"));
    case KcFaultInjector::Kind::None:
    case KcFaultInjector::Kind::Delay:
        break;
    }
    // Reached with no fault or a mere delay, so a delay and a canned answer can act on the same
    // request.
    if (const std::optional<QJsonObject> body = m_injector.takeReply(key)) {
        KcServiceReply reply;
        reply.body = *body;
        return reply;
    }
    return std::nullopt;
}
