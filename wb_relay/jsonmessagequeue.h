#pragma once

#include "kcwebdatacommunite_global.h"
#include "kcwebdataconstants.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>

// Bounded FIFO of JSON objects between one producing and one consuming thread: putting never
// blocks, taking blocks while the queue is empty, and close() wakes a blocked taker for good.
// Each object may carry a tag (the room it was queued for); a batch never mixes tags.
class KCWEBDATACOMMUNITE_EXPORT JsonMessageQueue
{
public:
    explicit JsonMessageQueue(int capacity = KcWebDataConstants::DefaultQueueCapacity);

    // Queues the object with its tag when a place is free; false at once when the queue is full.
    bool tryPut(const QJsonObject& object, const QString& tag = QString());

    // Takes the oldest objects that share the oldest one's tag (as many as are queued in a row, at
    // most maxCount; waits for one when none is) and returns them as the indented text of one JSON
    // array; count gets their number and tag, when given, their tag. Their places stay taken until
    // release(count), so a batch that is still being sent keeps counting against the capacity.
    // Empty (count 0) once the queue is closed.
    QString takeBatch(int* count, int maxCount = KcWebDataConstants::MaxBatchMessages, QString* tag = nullptr);
    // Frees the places of objects taken with takeBatch.
    void release(int count);

    // Takes the oldest object (waits for one) and frees its place; false once the queue is closed.
    bool takeOne(QJsonObject* object);

    // Wakes a waiting taker; every take answers empty from now on. Puts are still refused only
    // when full: what is left in the queue when it is closed is dropped by its owner.
    void close();
    bool isClosed() const;

    // Objects queued and not yet taken.
    int size() const;
    // Places left for tryPut.
    int freePlaces() const { return m_free.available(); }
    int capacity() const { return m_capacity; }

    static QString batchText(const QList<QJsonObject>& objects);

private:
    struct Entry
    {
        QJsonObject object;
        QString tag;
    };

    const int m_capacity;
    QSemaphore m_free;
    QSemaphore m_used;
    mutable QMutex m_mutex;
    QList<Entry> m_objects;
    bool m_closed = false;
};
