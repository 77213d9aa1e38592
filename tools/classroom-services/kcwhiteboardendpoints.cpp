/*
 * Puts the whiteboard store behind three routes: a client draws a number, posts a batch under it,
 * and reads ranges of a room's batches back. The handlers check parameters and translate the
 * store's results into replies, while numbering, keeping and announcing are left to the store. A
 * number must be drawn before setmsg can use it.
 */
#include "kcwhiteboardendpoints.h"

#include "kcservicesserver.h"
#include "kcwhiteboardstore.h"

#include <QJsonObject>

#include <optional>

namespace KcWhiteboardEndpoints {

namespace {

constexpr char SerialNumberEndpoint[] = "getserialnumber";
constexpr char SetMsgEndpoint[] = "setmsg";
constexpr char GetMsgEndpoint[] = "getmsg";

constexpr int ErrBadParameter = 1;
constexpr int ErrUnknownNumber = 2;
constexpr int ErrNumberTaken = 3;
constexpr int ErrStore = 4;

// A whole number parameter; -1 allowed where allowNewest.
std::optional<qint64> numberParam(const KcServiceRequest& request, const QString& name, bool allowNewest)
{
    if (!request.hasParam(name))
        return std::nullopt;
    // Missing, unreadable and out-of-range values all end as nullopt, so callers need a single
    // test. The lower bound is 1 for a number to store under; with allowNewest it drops to -1,
    // which lets 0 through as well, and a range starting at 0 begins with the room's first batch.
    bool ok = false;
    const qint64 value = request.param(name).trimmed().toLongLong(&ok);
    if (!ok || value < (allowNewest ? -1 : 1))
        return std::nullopt;
    return value;
}

// Rooms are announced on the topic of their name: one topic level that a subscriber can name.
constexpr int MaxRoomLength = 256;

// Returns the refusal to send, or nullopt when the room is fit for use. Both routes that take a
// room call it before they touch the store.
std::optional<KcServiceReply> refusedRoom(const KcServiceRequest& request)
{
    if (!request.hasParam(QStringLiteral("room")))
        return KcServiceReply::fail(ErrBadParameter, QStringLiteral("room is required"));
    const QString room = request.param(QStringLiteral("room"));
    // In MQTT '/' separates topic levels, '+' and '#' are subscription wildcards, and a null
    // character is not allowed in a topic. The size counts UTF-16 units, so an emoji outside the
    // basic plane takes two of the 256.
    if (room.isEmpty() || room.size() > MaxRoomLength || room.contains(QLatin1Char('/')) || room.contains(QLatin1Char('+'))
        || room.contains(QLatin1Char('#')) || room.contains(QChar(0)))
        return KcServiceReply::fail(ErrBadParameter,
                                    QStringLiteral("room must be one topic level of 1 to %1 characters, without '/', '+', '#'")
                                            .arg(MaxRoomLength),
                                    400);
    return std::nullopt;
}

} // namespace

void install(KcServicesServer& server, KcWhiteboardStore& store)
{
    server.addRoute(QLatin1String(SerialNumberEndpoint), [&store](const KcServiceRequest&) {
        const qint64 seq = store.nextSerialNumber();
        // The store signals failure with 0, which must not reach a client as a number.
        if (seq <= 0)
            return KcServiceReply::fail(ErrStore, QStringLiteral("no sequence number could be kept"));
        return KcServiceReply::text(QByteArray::number(seq));
    });

    server.addRoute(QLatin1String(SetMsgEndpoint), [&store](const KcServiceRequest& request) {
        const std::optional<qint64> seq = numberParam(request, QStringLiteral("curseq"), false);
        if (!seq)
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("curseq must be a sequence number"));
        // Only presence is required; an empty content is a valid batch.
        if (!request.hasParam(QStringLiteral("content")))
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("content is required"));
        if (const std::optional<KcServiceReply> refused = refusedRoom(request))
            return *refused;
        const QString room = request.param(QStringLiteral("room"));
        switch (store.store(*seq, room, request.param(QStringLiteral("content")))) {
        // A repeated post gets the same answer as the first, so a client that missed the reply can
        // send the batch again under the same number.
        case KcWhiteboardStore::StoreResult::Stored:
        case KcWhiteboardStore::StoreResult::AlreadyStored:
            return KcServiceReply::ok(QString::number(*seq));
        case KcWhiteboardStore::StoreResult::UnknownNumber:
            return KcServiceReply::fail(ErrUnknownNumber, QStringLiteral("sequence number %1 was not handed out").arg(*seq));
        case KcWhiteboardStore::StoreResult::Failed:
            return KcServiceReply::fail(ErrStore, QStringLiteral("sequence number %1 could not be stored").arg(*seq));
        // Leaves the switch for the return below. With each result listed and no default, a
        // compiler can warn when a new one is added without a case.
        case KcWhiteboardStore::StoreResult::Taken:
            break;
        }
        return KcServiceReply::fail(ErrNumberTaken, QStringLiteral("sequence number %1 holds another batch").arg(*seq));
    });

    server.addRoute(QLatin1String(GetMsgEndpoint), [&store](const KcServiceRequest& request) {
        const std::optional<qint64> start = numberParam(request, QStringLiteral("start_curseq"), true);
        const std::optional<qint64> end = numberParam(request, QStringLiteral("end_curseq"), true);
        if (!start || !end)
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("start_curseq and end_curseq must be numbers (-1: the newest)"));
        if (const std::optional<KcServiceReply> refused = refusedRoom(request))
            return *refused;
        const QMap<qint64, QString> batches = store.messages(request.param(QStringLiteral("room")), *start, *end);
        // QJsonObject orders its keys as text, so "10" comes before "9"; the numeric order of the
        // map does not carry over to the reply.
        QJsonObject data;
        for (auto it = batches.constBegin(); it != batches.constEnd(); ++it)
            data.insert(QString::number(it.key()), it.value());
        return KcServiceReply::ok(data);
    });

}

} // namespace KcWhiteboardEndpoints
