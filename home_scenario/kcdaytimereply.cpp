/*
 * Turns the raw bytes of a time server's answer into a full UTC date and time, in four steps that
 * feed one another: firstLine(), timeFields(), timeOfDay(), nearestMoment(). The functions keep no
 * state between calls, and the first three report unusable input by an empty or invalid result.
 */
#include "kcdaytimereply.h"

#include "kcclocksyncconstants.h"

#include <QRegularExpression>

namespace KcDaytimeReply {

QByteArray firstLine(const QByteArray& received, bool closed)
{
    int start = 0;
    while (start < received.size()) {
        const int end = received.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArray line = received.mid(start, end - start).trimmed();
        if (!line.isEmpty())
            return line;
        // A blank line is skipped, so a reply that opens with a line end still yields its text.
        start = end + 1;
    }
    const QByteArray rest = received.mid(start).trimmed();
    return closed && !rest.isEmpty() ? rest : QByteArray();
}

QStringList timeFields(const QByteArray& line)
{
    // "60310 24-01-01 12:34:56 50" gives "12:34:56" as field 2, then "12", "34", "56".
    const QStringList fields = QString::fromLatin1(line.trimmed()).split(QLatin1Char(' '));
    if (fields.size() <= KcClockSyncConstants::kTimeField)
        return {};
    return fields.at(KcClockSyncConstants::kTimeField).split(QLatin1Char(':'));
}

QTime timeOfDay(const QStringList& fields)
{
    // Checked before toInt(), which would also accept a sign, as in "+5".
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,2}$"));
    if (fields.size() != 3)
        return QTime();
    int values[3];
    for (int i = 0; i < 3; ++i) {
        if (!decimal.match(fields.at(i)).hasMatch())
            return QTime();
        values[i] = fields.at(i).toInt();
    }
    // Out of range (hour 24, minute 60) gives an invalid time.
    return QTime(values[0], values[1], values[2]);
}

// The time must be valid; nothing here checks it. At 00:00:01 a reply of 23:59:58 picks yesterday,
// three seconds back, over today, almost a day ahead.
QDateTime nearestMoment(const QDateTime& nowUtc, const QTime& time)
{
    const QDateTime now = nowUtc.toUTC();
    const QTime withMs(time.hour(), time.minute(), time.second(), now.time().msec());
    QDateTime best;
    for (int days = -1; days <= 1; ++days) {
        const QDateTime candidate(now.date().addDays(days), withMs, Qt::UTC);
        // Strictly less, so of two days exactly twelve hours away the earlier stays.
        if (!best.isValid() || qAbs(now.msecsTo(candidate)) < qAbs(now.msecsTo(best)))
            best = candidate;
    }
    return best;
}

} // namespace KcDaytimeReply
