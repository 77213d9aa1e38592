/*
 * Turns a loosely typed engine message into plain values, so that the event actions need no checks
 * of their own. The constructor takes "property" out once, and the readers work on that copy,
 * except topType(), which reads the outer object. The uid checks are static, so they also serve
 * uids that come from elsewhere, such as a request address.
 */
#include "kcengineeventmessage.h"

#include "kcengineeventconstants.h"

#include <limits>

KcEngineEventMessage::KcEngineEventMessage(const QJsonObject& info)
    : m_info(info)
    , m_property(info.value(QLatin1String(KcEngineEvent::KeyProperty)).toObject())
{
}

quint32 KcEngineEventMessage::uid() const
{
    const QJsonValue value = m_property.value(QLatin1String(KcEngineEvent::KeyUid));
    quint32 uid = 0;
    // A uid sent as text is refused here although toUid() accepts it; callers take 0 as "no uid".
    if (value.isDouble() && toUid(value, &uid))
        return uid;
    return 0;
}

int KcEngineEventMessage::number(const char* key) const
{
    // A fraction such as 12.5 also reads as 0.
    return m_property.value(QLatin1String(key)).toInt(0);
}

bool KcEngineEventMessage::flag(const char* key) const
{
    return m_property.value(QLatin1String(key)).toBool(false);
}

QString KcEngineEventMessage::text(const char* key) const
{
    return m_property.value(QLatin1String(key)).toString();
}

QString KcEngineEventMessage::topType() const
{
    return m_info.value(QLatin1String(KcEngineEvent::KeyType)).toString();
}

bool KcEngineEventMessage::toUid(const QJsonValue& value, quint32* uid)
{
    constexpr double Largest = std::numeric_limits<quint32>::max();
    if (value.isDouble()) {
        // The range test must come first, since converting an out-of-range double to an integer is
        // undefined. 42.5 fails because it truncates to 42, and 4294967296 fails as one above the
        // largest uid.
        const double number = value.toDouble();
        // NaN fails every comparison, so it is refused here too.
        if (!(number >= 0 && number <= Largest) || number != double(qint64(number)))
            return false;
        *uid = quint32(number);
        return true;
    }
    return value.isString() && decimalUid(value.toString(), uid);
}

bool KcEngineEventMessage::decimalUid(const QString& text, quint32* uid)
{
    if (text.isEmpty())
        return false;
    // toUInt() alone would let a leading "+" or blanks through.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const uint parsed = text.toUInt(&ok, 10);
    // Digits can still overflow: "4294967296" gets this far and is refused here.
    if (!ok)
        return false;
    *uid = parsed;
    return true;
}
