#include "kcwhiteboardstore.h"

#include <QMutexLocker>

void KcWhiteboardStore::setPublisher(Publisher publisher)
{
    QMutexLocker locker(&m_mutex);
    m_publisher = std::move(publisher);
}

qint64 KcWhiteboardStore::nextSerialNumber()
{
    QMutexLocker locker(&m_mutex);
    return ++m_lastNumber;
}

KcWhiteboardStore::StoreResult KcWhiteboardStore::store(qint64 seq, const QString& room, const QString& content)
{
    QMutexLocker locker(&m_mutex);
    if (seq <= 0 || seq > m_lastNumber)
        return StoreResult::UnknownNumber;
    const auto owner = m_roomOfNumber.constFind(seq);
    if (owner != m_roomOfNumber.constEnd()) {
        if (*owner == room && m_rooms.value(room).value(seq) == content)
            return StoreResult::AlreadyStored;
        return StoreResult::Taken;
    }
    m_roomOfNumber.insert(seq, room);
    m_rooms[room].insert(seq, content);
    if (m_publisher)
        m_publisher(room, seq);
    return StoreResult::Stored;
}

QMap<qint64, QString> KcWhiteboardStore::messages(const QString& room, qint64 start, qint64 end) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_rooms.constFind(room);
    if (found == m_rooms.constEnd() || found->isEmpty())
        return {};
    const QMap<qint64, QString>& batches = *found;
    const qint64 newestNumber = batches.lastKey();
    const qint64 first = start == -1 ? newestNumber : start;
    const qint64 last = end == -1 ? newestNumber : end;
    QMap<qint64, QString> range;
    for (auto it = batches.lowerBound(first); it != batches.constEnd() && it.key() <= last; ++it)
        range.insert(it.key(), it.value());
    return range;
}

qint64 KcWhiteboardStore::newest(const QString& room) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_rooms.constFind(room);
    return found == m_rooms.constEnd() || found->isEmpty() ? 0 : found->lastKey();
}
