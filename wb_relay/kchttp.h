#pragma once

#include "kcwebdatacommunite_global.h"
#include "kcwebdatasettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the whiteboard message service for a range of the room's numbered messages ("getmsg") and
// keeps the body of the last successful answer for the receiving thread. An answer for a room other
// than the current one is dropped unreported. Lives on the GUI thread.
class KCWEBDATACOMMUNITE_EXPORT Kchttp : public QObject
{
    Q_OBJECT
public:
    Kchttp(const QString& room, const KcWebDataSettings& settings, QObject* parent = nullptr);

    // Each entry (and each leave) starts a new round: answers to fetches of an earlier one are
    // dropped, even when the same room was entered again.
    void setRoom(const QString& room)
    {
        m_room = room;
        ++m_entry;
    }
    void leaveRoom() { ++m_entry; }
    QString room() const { return m_room; }

    // Sends the range request; the answer comes as sigMsgReady. Both numbers go out unchanged.
    void requestMessages(qint64 start, qint64 end);
    // The body of the last successful range answer.
    QByteArray replyBody() const { return m_body; }

signals:
    void sigMsgReady(bool ok);

public slots:
    void finishedSlot(QNetworkReply* reply);

private:
    void renewManager();

    const QString m_serviceUrl;
    const int m_timeoutMs;
    const qint64 m_maxReplyBytes;
    QNetworkAccessManager* m_manager = nullptr;
    QByteArray m_body;
    QString m_room;
    quint64 m_entry = 0;
};
