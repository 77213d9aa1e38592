/*
 * Passes JSON objects between threads with two semaphores: m_free counts open places, m_used
 * counts objects ready to take, and the mutex guards the list and the closed flag. A put moves one
 * permit from m_free to m_used; takeOne() moves it back at once, while a batch returns its places
 * only through release().
 */
#include "jsonmessagequeue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

// A capacity below 1 becomes 1, so there is at least one place.
JsonMessageQueue::JsonMessageQueue(int capacity)
    : m_capacity(qMax(1, capacity))
    , m_free(m_capacity)
{
}

bool JsonMessageQueue::tryPut(const QJsonObject& object, const QString& tag)
{
    if (!m_free.tryAcquire(1))
        return false;
    {
        QMutexLocker locker(&m_mutex);
        m_objects.append(Entry{object, tag});
    }
    // Released only after the append, so that a taker holding a permit finds its object in the
    // list.
    m_used.release(1);
    return true;
}

QString JsonMessageQueue::takeBatch(int* count, int maxCount, QString* tag)
{
    *count = 0;
    maxCount = qMax(1, maxCount);
    const int queued = m_used.available();
    // With maxCount 3, five queued objects give 3 and two give 2; an empty queue gives 1, which
    // makes the acquire wait.
    const int wanted = queued >= maxCount ? maxCount : qMax(1, queued);
    m_used.acquire(wanted);

    QList<QJsonObject> taken;
    {
        QMutexLocker locker(&m_mutex);
        if (m_closed) {
            // Wake any later taker as well.
            m_used.release(wanted);
            return QString();
        }
        const QString first = m_objects.isEmpty() ? QString() : m_objects.first().tag;
        // For tags A, A, B and wanted 3, two objects are taken and the permit for B is given back
        // below.
        while (taken.size() < wanted && !m_objects.isEmpty() && m_objects.first().tag == first)
            taken.append(m_objects.takeFirst().object);
        if (tag)
            *tag = first;
    }
    // Objects of another tag stay queued for the next batch.
    if (taken.size() < wanted)
        m_used.release(wanted - taken.size());
    *count = taken.size();
    return batchText(taken);
}

void JsonMessageQueue::release(int count)
{
    if (count > 0)
        m_free.release(count);
}

bool JsonMessageQueue::takeOne(QJsonObject* object)
{
    m_used.acquire(1);
    {
        QMutexLocker locker(&m_mutex);
        if (m_closed || m_objects.isEmpty()) {
            m_used.release(1);
            return false;
        }
        *object = m_objects.takeFirst().object;
    }
    m_free.release(1);
    return true;
}

void JsonMessageQueue::close()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_closed)
            return;
        m_closed = true;
    }
    // One permit is enough, because each take that finds the queue closed puts back what it
    // acquired.
    m_used.release(1);
}

bool JsonMessageQueue::isClosed() const
{
    QMutexLocker locker(&m_mutex);
    return m_closed;
}

int JsonMessageQueue::size() const
{
    QMutexLocker locker(&m_mutex);
    return m_objects.size();
}

QString JsonMessageQueue::batchText(const QList<QJsonObject>& objects)
{
    QJsonArray array;
    for (const QJsonObject& object : objects)
        array.append(object);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}
