#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QPair>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// The event centre's receive worker: turns each fetched map of relay messages into one record for
// the canvas program on a thread of its own. It keeps the other classrooms' stroke batches of the
// classroom's room (in a history batch the classroom's own ones too), adds the factors that scale
// them to the local canvas, and never hands on a message twice when a fetch starts at one already
// handled.
class KcReceiveManager : public QThread
{
    Q_OBJECT
public:
    // parent: the event centre, whose slotMissingNumbers(qlonglong, qlonglong) and then
    // slotUpdateCurSequence(qlonglong) are invoked after each batch, and
    // slotNumbersWentBack(qlonglong) when a batch shows that the service numbers anew.
    explicit KcReceiveManager(QObject* parent = nullptr);
    // Ends the loop and waits for it.
    ~KcReceiveManager() override;

    // GUI thread. Queues one fetched map with the history flag as it is now, and the room, local
    // uid and canvas size as they are now. Dropped while no loop runs or a stop is pending.
    void queueBatch(const QMap<qint64, QString>& messages);

    // GUI thread only: the next queued batch includes the classroom's own messages.
    void setHistory(bool history) { m_history = history; }
    bool history() const { return m_history; }
    // GUI thread only: the next queued batch hands on again what was handed on before, for a
    // canvas program that holds nothing yet.
    void setReplayHandled(bool replay) { m_replayHandled = replay; }
    bool replayHandled() const { return m_replayHandled; }
    // GUI thread only: this classroom's batches numbered up to this ("localNum") were drawn on a
    // canvas program before the current one, so its page shows them only when they are handed
    // on: they are, also in batches that are no history (0: none).
    void setOwnReplayUpTo(int localNum) { m_ownReplayUpTo = localNum; }
    int ownReplayUpTo() const { return m_ownReplayUpTo; }
    // GUI thread only: the next queued batch answers a check of numbers announced at or below the
    // newest one handled. New content under such a number that was not missing means the
    // service hands out numbers it handed out before.
    void setCheck(bool check) { m_check = check; }
    bool check() const { return m_check; }

    // GUI thread. Starts the loop. When a stop is still pending the loop is kept instead, and when
    // the loop is just ending it is waited for and started again: exactly one loop runs afterwards.
    void startWorker();
    // GUI thread. Asks the loop to end, empties the queue and wakes the loop; does not wait. The
    // output of a batch in progress is dropped, and what was handed on before is forgotten.
    void stopWorker();

    bool isLoopRunning() const;
    int pendingBatches() const;

signals:
    // One record text {"jsonarray": [...]} per processed batch, emitted on the worker thread.
    void signalRecvData(QString sData);
    // Declared for the centre's wiring; not emitted.
    void signalRequestData(qlonglong startSeq, qlonglong endSeq);

protected:
    void run() override;

private:
    struct Batch
    {
        QMap<qint64, QString> messages;
        bool history = false;
        bool replayHandled = false;
        bool check = false;
        int ownReplayUpTo = 0;
        quint64 numbering = 0;
        QString room;
        int localUid = 0;
        double canvasWidth = 0;
        double canvasHeight = 0;
        quint64 generation = 0;
    };

    // Worker thread: the stroke data to hand on, the highest sequence number of the batch, and the
    // lowest number whose content shows that the service numbers anew (0: none).
    QJsonArray processBatch(const Batch& batch, qint64* highest, qint64* renumbered);
    // Worker thread: notes the numbers skipped below seq as missing and seq as no longer missing.
    void trackMissing(qint64 seq);
    // Worker thread: forgets the numbers missing for too long; the range still missing ({0, 0}: none).
    QPair<qint64, qint64> missingRange();

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QQueue<Batch> m_queue;
    bool m_stop = false;
    bool m_loopRunning = false;
    // Raised by every stop: output of an earlier generation is not handed on.
    quint64 m_generation = 0;

    // Under the mutex: raised by the worker when the service turns out to number anew. Batches
    // queued before are dropped (the centre fetches the room anew) and what was handed on is
    // forgotten.
    quint64 m_numbering = 0;

    // GUI thread only.
    bool m_history = false;
    bool m_replayHandled = false;
    bool m_check = false;
    int m_ownReplayUpTo = 0;

    // Worker thread only: the sequence numbers handed on in the current generation, each with
    // whether the classroom's own messages were among them and a hash of the message, which tells
    // a number the service handed out again.
    struct Handled
    {
        bool own = false;
        uint hash = 0;
    };
    QHash<qint64, Handled> m_handled;
    quint64 m_handledGeneration = 0;
    quint64 m_handledNumbering = 0;
    // Worker thread only: numbers below the highest one seen that the service has not given yet,
    // each with when it was found missing. A sender takes its number before it stores its batch,
    // so a number can be stored after a higher one was fetched (or never, when its store failed).
    QMap<qint64, qint64> m_missing;
    qint64 m_highestSeen = 0;
    QElapsedTimer m_missingClock;
};
