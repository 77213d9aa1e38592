#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QtGlobal>

class QObject;

// The whiteboard message relay between the classrooms of one course: posts batches of outgoing
// messages to the whiteboard message service, learns of every new sequence number of the room over
// MQTT and fetches numbered messages by range.
// Signals of getObject(): sigNewDataReady(bool ok) (a range fetch finished), sigNewIndex(qlonglong)
// (a batch of this relay was stored under that number), sigIndexUpdate(qlonglong) (a number was
// announced on the room's topic; this relay's own numbers are left out while the filter is on),
// sigRoomSubscribed(QString) (the room's subscription was granted, also after a reconnection:
// announcements may have been missed, so the receiver fetches what it has not applied yet).
class IKcWebDataCommunite
{
public:
    virtual QObject* getObject() = 0;
    // Queues one message without blocking; false (and nothing queued) when the relay left its room
    // or its queue is full.
    virtual bool mSendDataToServer(QJsonObject message) = 0;
    // Asks the service for the room's messages from startSeq to endSeq (both passed on unchanged;
    // -1 for the newest); ignored after the room was left.
    virtual void mUpdateData(qint64 startSeq, qint64 endSeq) = 0;
    // Takes every fetched message (sequence number -> batch text) and forgets them.
    virtual QMap<qint64, QString> mReceiveData() = 0;
    virtual void setRoomID(QString room) = 0;
    virtual void exitRoom(QString room) = 0;
    virtual void setFilterMsg(bool filter) = 0;
    // The local message table.
    virtual QMap<qint64, QString> getAllLocallMsg(QString room) = 0;
    virtual void deleteMsgByRoom(QString room) = 0;

protected:
    ~IKcWebDataCommunite() = default;
};
