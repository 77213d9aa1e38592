#pragma once

#include "kcipcframedecoder.h"

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QSet>
#include <QString>

#include <sys/types.h>

class KcIpcChannelHub;
class QLocalSocket;

// The sockets of one channel hub, living on the hub thread: a local server on this process's
// socket file that reads frames from the other processes, and one cached connection to each
// other process's socket file, found by scanning the runtime folder before each write.
// Socket files of processes that are gone, or that refuse connections, are removed.
class KcIpcTransport : public QObject
{
    Q_OBJECT
public:
    KcIpcTransport(KcIpcChannelHub* hub, int channel, const QString& runtimeDir,
                   QObject* parent = nullptr);
    ~KcIpcTransport() override;

    // Binds and listens on "<runtime folder>/kcipc-<channel>-<pid>.sock". False, with a log
    // line, when that cannot be done; sending works all the same.
    bool listen();

    // Writes every text waiting in the hub to every other process of the channel.
    void writePending();

    // Removes the socket file, stops listening and gives the last writes up to `flushMs`.
    void shutDown(int flushMs);

private:
    enum class ConnectResult { Connected, Refused, Busy, Gone };

    void onNewConnection();
    void onIncomingReadable(QLocalSocket* socket);
    void onIncomingGone(QLocalSocket* socket);
    void dropPeer(const QString& fileName);
    void writeToPeers(const QByteArray& bytes);
    void dropClosedPeers();
    void rescanPeers();
    ConnectResult connectPeer(const QString& fileName);
    void prune(const QString& fileName, const char* why);
    void removeOwnSocketFile();

    KcIpcChannelHub* m_hub = nullptr;
    const int m_channel = 0;
    const QString m_runtimeDir;
    const QString m_prefix;
    const qint64 m_pid = 0;
    QString m_ownFileName;
    dev_t m_ownDevice = 0;
    ino_t m_ownInode = 0;
    bool m_ownFileBound = false;
    bool m_warnedNoFolder = false;
    QLocalServer m_server;
    QHash<QLocalSocket*, KcIpcFrameDecoder> m_incoming;
    QHash<QString, QLocalSocket*> m_peers; // by socket file name
    QSet<QString> m_backloggedPeers;       // peers told about once until they catch up
};
