#pragma once

#include "kcratelimitedlog.h"

#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Finds out at construction whether another instance of the application runs on this user's
// desktop (a lock file in the user's private runtime folder, held by the first instance for its
// whole life), and carries texts from later starts to the first instance over a local socket.
class QtLocalPeer : public QObject
{
    Q_OBJECT
public:
    // Longest message a first instance accepts, and how long a sender may take to deliver it.
    static constexpr int kMaxMessageBytes = 1024 * 1024;
    static constexpr int kReceiveTimeoutMs = 2000;
    static constexpr int kMaxPendingConnections = 16;

    explicit QtLocalPeer(QObject* parent = nullptr, const QString& appId = QString());
    ~QtLocalPeer() override;

    // True when another living instance held the lock at construction.
    bool isClient() const { return m_running; }

    // Hands a text to the running instance; true when it answered "ack". Blocks up to about
    // twice the timeout; returns false at once when that instance is not ready yet.
    bool sendMessage(const QString& message, int timeout);

    // Raises or lowers the ready flag of this process's record.
    void setReady(bool ready);

    QString applicationId() const { return m_id; }
    QString socketName() const { return m_socketName; }

    // The local socket name for an id: "<runtime folder>/qtsingleapp-<prefix>-<checksum>".
    static QString socketNameFor(const QString& appId);

signals:
    void messageReceived(const QString& message);

protected slots:
    void receiveConnection();

private:
    struct Incoming
    {
        QByteArray buffer;
        QTimer* deadline = nullptr;
    };

    void detect();
    void listen(bool staleOwner);
    void readIncoming(QLocalSocket* socket);
    void dropIncoming(QLocalSocket* socket, const QString& reason);
    void receptionFailed(const QString& reason);

    QString m_id;
    QString m_socketName;
    QLocalServer* m_server = nullptr;
    bool m_running = false;
    QHash<QLocalSocket*, Incoming> m_incoming;
    // Anyone may connect: a flood of junk connections costs the log a few lines a second.
    KcRateLimitedLog m_receptionLog;
};
