#include "kcwhiteboardendpoints.h"

#include "kcfaultinjector.h"
#include "kcservicesserver.h"
#include "kcwhiteboardstore.h"

#include <QJsonObject>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace KcWhiteboardEndpoints {

namespace {

constexpr char SerialNumberEndpoint[] = "getserialnumber";
constexpr char SetMsgEndpoint[] = "setmsg";
constexpr char GetMsgEndpoint[] = "getmsg";
constexpr char FaultsPath[] = "_test/faults";

constexpr int ErrBadParameter = 1;
constexpr int ErrUnknownNumber = 2;
constexpr int ErrNumberTaken = 3;
constexpr int ErrInjected = 99;

// Injected delays wait in slices, so that a stopping server is not held up by them.
constexpr int DelaySliceMs = 20;
constexpr int MaxDelayMs = 600000;

// A whole number parameter; -1 allowed where allowNewest.
std::optional<qint64> numberParam(const KcServiceRequest& request, const QString& name, bool allowNewest)
{
    if (!request.hasParam(name))
        return std::nullopt;
    bool ok = false;
    const qint64 value = request.param(name).trimmed().toLongLong(&ok);
    if (!ok || value < (allowNewest ? -1 : 1))
        return std::nullopt;
    return value;
}

// Runs the fault armed for the endpoint; a reply when it replaces the real answer.
std::optional<KcServiceReply> applyFault(const KcServicesServer& server, KcFaultInjector& faults, const QString& endpoint)
{
    const KcFaultInjector::Fault fault = faults.take(endpoint);
    for (int waited = 0; waited < fault.delayMs && server.isRunning(); waited += DelaySliceMs)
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
    return std::nullopt;
}

} // namespace

void install(KcServicesServer& server, KcWhiteboardStore& store)
{
    auto faults = std::make_shared<KcFaultInjector>();

    server.addRoute(QLatin1String(SerialNumberEndpoint), [&server, &store, faults](const KcServiceRequest&) {
        if (auto injected = applyFault(server, *faults, QLatin1String(SerialNumberEndpoint)))
            return *injected;
        return KcServiceReply::text(QByteArray::number(store.nextSerialNumber()));
    });

    server.addRoute(QLatin1String(SetMsgEndpoint), [&server, &store, faults](const KcServiceRequest& request) {
        if (auto injected = applyFault(server, *faults, QLatin1String(SetMsgEndpoint)))
            return *injected;
        const std::optional<qint64> seq = numberParam(request, QStringLiteral("curseq"), false);
        if (!seq)
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("curseq must be a sequence number"));
        if (!request.hasParam(QStringLiteral("content")) || !request.hasParam(QStringLiteral("room")))
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("content and room are required"));
        const QString room = request.param(QStringLiteral("room"));
        switch (store.store(*seq, room, request.param(QStringLiteral("content")))) {
        case KcWhiteboardStore::StoreResult::Stored:
        case KcWhiteboardStore::StoreResult::AlreadyStored:
            return KcServiceReply::ok(QString::number(*seq));
        case KcWhiteboardStore::StoreResult::UnknownNumber:
            return KcServiceReply::fail(ErrUnknownNumber, QStringLiteral("sequence number %1 was not handed out").arg(*seq));
        case KcWhiteboardStore::StoreResult::Taken:
            break;
        }
        return KcServiceReply::fail(ErrNumberTaken, QStringLiteral("sequence number %1 holds another batch").arg(*seq));
    });

    server.addRoute(QLatin1String(GetMsgEndpoint), [&server, &store, faults](const KcServiceRequest& request) {
        if (auto injected = applyFault(server, *faults, QLatin1String(GetMsgEndpoint)))
            return *injected;
        const std::optional<qint64> start = numberParam(request, QStringLiteral("start_curseq"), true);
        const std::optional<qint64> end = numberParam(request, QStringLiteral("end_curseq"), true);
        if (!start || !end)
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("start_curseq and end_curseq must be numbers (-1: the newest)"));
        if (!request.hasParam(QStringLiteral("room")))
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("room is required"));
        const QMap<qint64, QString> batches = store.messages(request.param(QStringLiteral("room")), *start, *end);
        QJsonObject data;
        for (auto it = batches.constBegin(); it != batches.constEnd(); ++it)
            data.insert(QString::number(it.key()), it.value());
        return KcServiceReply::ok(data);
    });

    server.addRoute(QLatin1String(FaultsPath), [faults](const KcServiceRequest& request) {
        KcFaultInjector::Fault fault;
        if (!KcFaultInjector::parseKind(request.param(QStringLiteral("mode")), &fault.kind))
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("mode must be none, delay, error, garbage or refuse"));
        const QString endpoint = request.param(QStringLiteral("endpoint")).trimmed();
        if (endpoint != QLatin1String("*") && endpoint != QLatin1String(SerialNumberEndpoint)
            && endpoint != QLatin1String(SetMsgEndpoint) && endpoint != QLatin1String(GetMsgEndpoint))
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("endpoint must be getserialnumber, setmsg, getmsg or *"));
        bool countOk = true;
        const int count = request.hasParam(QStringLiteral("count")) ? request.param(QStringLiteral("count")).toInt(&countOk) : 1;
        bool delayOk = true;
        fault.delayMs = request.hasParam(QStringLiteral("ms")) ? request.param(QStringLiteral("ms")).toInt(&delayOk) : 0;
        if (!countOk || count < -1 || !delayOk || fault.delayMs < 0 || fault.delayMs > MaxDelayMs)
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("count must be -1 or more, ms from 0 to %1").arg(MaxDelayMs));
        if (fault.kind == KcFaultInjector::Kind::None && endpoint == QLatin1String("*"))
            faults->clear();
        else
            faults->set(endpoint, fault, count);
        return KcServiceReply::ok(QJsonObject{{"endpoint", endpoint}, {"count", count}, {"ms", fault.delayMs}});
    });
}

} // namespace KcWhiteboardEndpoints
