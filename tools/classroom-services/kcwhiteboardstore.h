#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

// The whiteboard message service's memory: the sequence numbers it hands out (one counter for all
// rooms, from 1 on) and the batches stored per room under them. Each newly stored number is handed
// to the publisher, in the order of storing. Safe to use from the server's worker threads.
class KcWhiteboardStore
{
public:
    using Publisher = std::function<void(const QString& room, qint64 seq)>;

    enum class StoreResult {
        Stored,         // new: published
        AlreadyStored,  // the same batch of the same room again (a repeated post): nothing changes
        UnknownNumber,  // a number never handed out
        Taken,          // the number holds another batch or room
    };

    // Called with the store's lock held, so numbers go out in the order they were stored.
    void setPublisher(Publisher publisher);

    qint64 nextSerialNumber();
    StoreResult store(qint64 seq, const QString& room, const QString& content);
    // The room's batches from start to end, both included; -1 stands for the room's newest number.
    QMap<qint64, QString> messages(const QString& room, qint64 start, qint64 end) const;
    // The room's newest stored number, 0 when it has none.
    qint64 newest(const QString& room) const;

private:
    mutable QMutex m_mutex;
    qint64 m_lastNumber = 0;
    QHash<QString, QMap<qint64, QString>> m_rooms;
    QHash<qint64, QString> m_roomOfNumber;
    Publisher m_publisher;
};
