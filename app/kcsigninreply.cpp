/*
 * Turns loosely typed JSON values into checked ones. Both readers accept a number or decimal text,
 * share isDigits for the text form, and answer bad input with a fixed value (empty text or
 * NoErrCode) instead of an error.
 */
#include "kcsigninreply.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Ten digits hold every uid up to MaxUid; more cannot be one.
constexpr int kMaxUidDigits = 10;
// Nine digits reach at most 999999999, so the toInt() calls in errCode cannot overflow.
constexpr int kMaxErrCodeDigits = 9;

bool isDigits(const QString& text, int maxDigits)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return !text.isEmpty() && text.size() <= maxDigits && digits.match(text).hasMatch();
}

} // namespace

QString KcSignInReply::uid(const QJsonValue& value)
{
    qint64 number = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested before the cast because converting an out-of-range double to an
        // integer is undefined.
        if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d > double(MaxUid))
            return QString();
        number = qint64(d);
    } else if (value.isString()) {
        const QString text = value.toString();
        if (!isDigits(text, kMaxUidDigits))
            return QString();
        number = text.toLongLong();
        if (number < 1 || number > MaxUid)
            return QString();
    } else {
        return QString();
    }
    // Formatting the number anew drops leading zeros: "0200101" becomes "200101".
    return QString::number(number);
}

int KcSignInReply::errCode(const QJsonObject& reply)
{
    const QJsonValue value = reply.value(QLatin1String("errCode"));
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == std::floor(d) && std::fabs(d) <= 1e9 ? int(d) : NoErrCode;
    }
    // A missing errCode gives empty text here, which isDigits refuses.
    const QString text = value.toString().trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = negative ? text.mid(1) : text;
    if (!isDigits(digits, kMaxErrCodeDigits))
        return NoErrCode;
    return negative ? -digits.toInt() : digits.toInt();
}
