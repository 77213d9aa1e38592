#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

class KcIPC;
class KcIpcTransport;

// The one hub of a channel in this process: its own I/O thread, on which a transport listens for
// the other processes and writes to them. The static part is the process-wide registry that
// joins KcIPC objects to their channel's hub; the hub lives while its channel has objects, and
// every hub is stopped when the application object goes away.
class KcIpcChannelHub : public QThread
{
public:
    static void attach(KcIPC* object);
    static void detach(KcIPC* object);
    // Thread-safe: frames the text here and hands it to the hub thread in call order.
    static void send(int channel, const QString& text);

    // Hub thread: the texts waiting to be written, oldest first.
    QList<QByteArray> takePending();
    // Hub thread: hands one received text to every object of the channel, each on its thread.
    void deliverToObjects(const QString& text);

protected:
    void run() override;

private:
    KcIpcChannelHub(int channel, const QString& runtimeDir);
    ~KcIpcChannelHub() override;

    void startAndWait();
    void stopAndDelete();
    void enqueue(const QByteArray& frame);
    static void stopAll();

    const int m_channel;
    const QString m_runtimeDir;
    QSemaphore m_ready;
    QMutex m_queueMutex;
    QList<QByteArray> m_pending;
    KcIpcTransport* m_transport = nullptr; // set while the hub thread runs its loop
    bool m_wakePosted = false;
};
