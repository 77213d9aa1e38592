#pragma once

#include "jsonmessagequeue.h"
#include "kcwebdatacommunite_global.h"
#include "kcwebdatasettings.h"

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;

// Posts the relay's queued whiteboard messages: takes a batch of one to five queued for one room
// (the room current when each was queued), gets it a sequence number from the service
// ("getserialnumber") and stores it there, in that room, under that number ("setmsg").
// A batch leaves the queue only once the service stored it; until then it is tried again after a
// delay that doubles up to a bound. Runs from start() until stop().
class KCWEBDATACOMMUNITE_EXPORT KcSendThread : public QThread
{
    Q_OBJECT
public:
    explicit KcSendThread(const KcWebDataSettings& settings, QObject* parent = nullptr);
    ~KcSendThread() override;

    // Queues one message for the current room without blocking; false when the queue is full.
    bool tryPut(const QJsonObject& message) { return m_queue.tryPut(message, room()); }

    // The room of the messages queued from now on. Messages queued before keep their room: a
    // batch is always posted to the room it was queued in.
    void setRoom(const QString& room);
    QString room() const;

    // Whether this relay posted a batch under the number (the newest sentMapLimit numbers).
    bool isOwnNumber(qint64 seq) const;
    // The numbers posted so far, ascending, with their batch texts.
    QMap<qint64, QString> sentMap() const;

    // Messages queued or in the batch being posted.
    int pendingMessages() const { return m_queue.capacity() - m_queue.freePlaces(); }

    // Clears the running flag, wakes the thread wherever it waits and waits until it ended.
    // A batch not yet stored and the messages still queued are dropped (with a log line).
    void stop();

signals:
    // The service stored a batch of this relay under seq.
    void sigSerialNum(qlonglong seq);
    // The outcome of each post: the stored number, or -1.
    void sigSentMsgResult(qlonglong result);

protected:
    void run() override;

private:
    enum class PostOutcome {
        Stored,      // the service answered success with the number
        NoAnswer,    // no or an unreadable answer: the service may have stored it; same number again
        Refused,     // the service would not store it under this number: a new number
        TooLarge,    // the service will never take this batch (too large, or a bad request)
    };

    qint64 fetchSerialNumber(bool* networkFailure);
    PostOutcome postMessage(qint64 seq, const QString& text, const QString& room, bool* networkFailure);
    // Runs a local event loop until the reply finished or timeoutMs passed; false when it did not
    // finish (timeout or stop).
    bool waitFor(QNetworkReply* reply, int timeoutMs);
    // Waits ms; false when stopping.
    bool pause(int ms);
    void renewManager();
    void remember(qint64 seq, const QString& text);

    const KcWebDataSettings m_settings;
    JsonMessageQueue m_queue;
    std::atomic<bool> m_running{true};
    // Guards the sent map and the room.
    mutable QMutex m_mutex;
    QMap<qint64, QString> m_sentMap;
    QString m_room;
    // Lives on this thread, created by run().
    QNetworkAccessManager* m_manager = nullptr;
};
