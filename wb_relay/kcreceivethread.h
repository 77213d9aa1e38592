#pragma once

#include "jsonmessagequeue.h"
#include "kcwebdatacommunite_global.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

class Kchttp;

// Turns the service's range answers into the map of fetched messages (sequence number -> batch
// text): the GUI thread queues each parsed answer, this thread reads it and reports sigDataReady.
class KCWEBDATACOMMUNITE_EXPORT KcReceiveThread : public QThread
{
    Q_OBJECT
public:
    explicit KcReceiveThread(Kchttp* http, int queueCapacity = KcWebDataConstants::DefaultQueueCapacity,
                             QObject* parent = nullptr);
    ~KcReceiveThread() override;

    // The fetched messages; the map is emptied in the same step.
    QMap<qint64, QString> takeReceivedData();
    // Forwards to the fetcher (on the caller's thread).
    void requestRange(qint64 start, qint64 end);
    // GUI thread, at every entry into and exit from a room: answers taken before are dropped
    // (their numbers are of the earlier stay), unreported ones without a report.
    void newRound();

    // Clears the running flag, wakes the thread and waits until it ended.
    void stop();

signals:
    void sigDataReady(bool ok);

public slots:
    void slotReceiveMsg(bool ok);

protected:
    void run() override;

private:
    Kchttp* m_http;
    JsonMessageQueue m_queue;
    std::atomic<bool> m_running{true};
    std::atomic<quint64> m_round{0};
    QMutex m_mutex;
    QMap<qint64, QString> m_received;
};
