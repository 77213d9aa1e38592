/*
 * Reads range answers on a separate thread and collects their messages in a map until
 * takeReceivedData() empties it. slotReceiveMsg() parses the body and queues it stamped with the
 * current round; run() unpacks it, merges it into the map and emits sigDataReady. The round number
 * ties each answer to one stay in a room, and the mutex guards the map between the two threads.
 */
#include "kcreceivethread.h"

#include "kchttp.h"
#include "kcjsontext.h"
#include "kcwebdatalog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace {
// Marks a queued answer with the round it was fetched in; taken off before the answer is read.
constexpr char RoundKey[] = "kcReceiveRound";
} // namespace

KcReceiveThread::KcReceiveThread(Kchttp* http, int queueCapacity, QObject* parent)
    : QThread(parent)
    , m_http(http)
    , m_queue(queueCapacity)
{
    setObjectName(QStringLiteral("KcReceiveThread"));
    connect(m_http, &Kchttp::sigMsgReady, this, &KcReceiveThread::slotReceiveMsg);
}

KcReceiveThread::~KcReceiveThread()
{
    // run() uses the queue, the mutex and the map, so the thread has to end before these members
    // are destroyed.
    stop();
}

void KcReceiveThread::stop()
{
    m_running = false;
    m_queue.close();
    wait();
}

QMap<qint64, QString> KcReceiveThread::takeReceivedData()
{
    QMutexLocker locker(&m_mutex);
    QMap<qint64, QString> taken;
    taken.swap(m_received);
    return taken;
}

void KcReceiveThread::requestRange(qint64 start, qint64 end)
{
    m_http->requestMessages(start, end);
}

void KcReceiveThread::newRound()
{
    // The round rises before the map is cleared. A merge in run() that holds the lock first is
    // wiped here, and one that gets it later sees the new round and adds nothing.
    ++m_round;
    QMutexLocker locker(&m_mutex);
    if (!m_received.isEmpty())
        qCInfo(lcWebData) << "dropped" << m_received.size() << "fetched message(s) of an earlier stay in the room";
    m_received.clear();
}

void KcReceiveThread::slotReceiveMsg(bool ok)
{
    QJsonObject answer;
    if (ok) {
        const QJsonDocument document = KcJsonText::parse(m_http->replyBody());
        if (document.isObject())
            answer = document.object();
        else
            qCWarning(lcWebData) << "range answer is no JSON object (" << m_http->replyBody().size() << "bytes )";
    }
    // A failed or unreadable answer is queued with this key alone, so that run() still reports
    // false for it.
    answer.insert(QLatin1String(RoundKey), qint64(m_round.load()));
    if (!m_queue.tryPut(answer))
        qCWarning(lcWebData) << "receive queue full; a range answer was dropped";
}

void KcReceiveThread::run()
{
    while (m_running) {
        QJsonObject answer;
        if (!m_queue.takeOne(&answer))
            break;
        const quint64 round = quint64(answer.take(QLatin1String(RoundKey)).toVariant().toLongLong());
        bool ok = false;
        if (!answer.isEmpty()) {
            ok = answer.value(QStringLiteral("success")).toBool();
            if (ok) {
                const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
                QMap<qint64, QString> parsed;
                int dropped = 0;
                for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
                    bool numeric = false;
                    // From {"12": "a", "x": "b", "13": 5} only 12 is kept: "x" is no number and 5
                    // is no text.
                    const qint64 seq = it.key().toLongLong(&numeric);
                    if (!numeric || !it.value().isString()) {
                        ++dropped;
                        continue;
                    }
                    parsed.insert(seq, it.value().toString());
                }
                if (dropped > 0)
                    qCWarning(lcWebData) << "dropped" << dropped << "fetched member(s) without a number or a text";
                // The lock ends with this block, before the signal is emitted, so a slot called
                // directly can take the data without a deadlock.
                QMutexLocker locker(&m_mutex);
                if (round != m_round) {
                    qCInfo(lcWebData) << "dropped the answer to a fetch of an earlier stay in the room";
                    continue;
                }
                for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it)
                    m_received.insert(it.key(), it.value());
            }
        }
        // Covers failed answers, which skip the check above, and a round that changed just after
        // the merge.
        if (round != m_round)
            continue;
        emit sigDataReady(ok);
    }
}
