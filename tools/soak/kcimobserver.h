#pragma once

#include "kcconnectionlog.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class KcIM;

// A further member of the course group, on the same IM client the classrooms use: it records
// every group message the broker hands it, with its sender and the time it came. It signs in with
// an account of the broker's that is not a classroom's, so the lesson's classrooms are unchanged.
class KcImObserver : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        qint64 atMs = 0; // milliseconds since the epoch
        QString sender;
        QJsonObject event;
    };

    explicit KcImObserver(QObject* parent = nullptr);
    ~KcImObserver() override;

    // Signs in and joins the group; waits (on the event loop) at most timeoutMs for both. The
    // client's log (messages' senders and sizes, never their texts) goes to logFolder.
    bool start(const QString& host, quint16 port, const QString& user, const QString& password,
               const QString& group, const QString& logFolder, int timeoutMs, QString* error);

    QList<Message> messages() const { return m_messages; }
    // Writes every message seen (time, sender, event) as JSON lines, for reading a run afterwards.
    void save(const QString& path) const;
    const KcConnectionLog& connections() const { return m_connections; }
    // Texts that were no JSON object.
    int unreadable() const { return m_unreadable; }

private:
    KcIM* m_im = nullptr;
    QString m_group;
    QList<Message> m_messages;
    KcConnectionLog m_connections;
    int m_unreadable = 0;
};
