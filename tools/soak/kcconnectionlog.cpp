/*
 * Reduces a client's log to a list of connects and losses, and answers from it whether one
 * connection covered a span of time. load() starts the list anew while add() extends it; both must
 * supply changes in time order, because the search stops at the first one later than the span.
 */
#include "kcconnectionlog.h"

#include <QDateTime>
#include <QFile>

namespace {
constexpr char ConnectedMark[] = " connected to the broker as ";
constexpr char LostMark[] = " lost the broker connection";
} // namespace

QString KcConnectionLog::pathFor(const QString& dataRoot)
{
    return dataRoot + QStringLiteral("/VaClass/VaronClass/userInfo/imLog/kcim.log");
}

bool KcConnectionLog::load(const QString& path)
{
    m_changes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const bool connected = line.contains(ConnectedMark);
        if (!connected && !line.contains(LostMark))
            continue;
        // The text before the first space has to be an ISO time; a marked line without one is
        // skipped.
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(line.left(line.indexOf(' '))), Qt::ISODateWithMs);
        if (at.isValid())
            m_changes.append(Change{at.toMSecsSinceEpoch(), connected});
    }
    return true;
}

bool KcConnectionLog::connectedThrough(qint64 fromMs, qint64 toMs, qint64 settleMs) const
{
    // The last change up to toMs decides: a connection made early enough and not lost since.
    const Change* last = nullptr;
    for (const Change& change : m_changes) {
        if (change.atMs > toMs)
            break;
        last = &change;
    }
    // With a span of 10000 to 15000 and a settle time of 2000, a connection made at 8000 passes
    // and one made at 8001 fails. A loss at 12000 fails too, even when a reconnection follows at
    // 13000.
    return last && last->connected && last->atMs <= fromMs - settleMs;
}

int KcConnectionLog::connectionCount() const
{
    int count = 0;
    for (const Change& change : m_changes)
        count += change.connected ? 1 : 0;
    return count;
}
