#pragma once

#include "ikcwebdatacommunite.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>

// A web message relay whose answers the test decides: it records what the event centre posts
// and asks for, holds a room's numbered messages, and answers a range request only when told to
// (with the service's inclusive ranges, -1 for the newest).
class ScriptedRelay : public QObject, public IKcWebDataCommunite
{
    Q_OBJECT
public:
    QObject* getObject() override { return this; }
    bool mSendDataToServer(QJsonObject message) override;
    void mUpdateData(qint64 startSeq, qint64 endSeq) override;
    QMap<qint64, QString> mReceiveData() override;
    void setRoomID(QString room) override;
    void exitRoom(QString room) override;
    void setFilterMsg(bool) override {}
    QMap<qint64, QString> getAllLocallMsg(QString) override { return {}; }
    void deleteMsgByRoom(QString) override {}

    // Stores a message under seq and announces the number.
    void publish(qint64 seq, const QString& text);
    // Answers the oldest open request: its range of the room's messages, or a failure.
    bool answer(bool ok);

    QList<QJsonObject> sent;
    QList<QPair<qint64, qint64>> requests;
    QList<QPair<qint64, qint64>> openRequests;
    QMap<qint64, QString> roomMessages;
    QString room;
    bool inRoom = false;

signals:
    void sigNewDataReady(bool ok);
    void sigIndexUpdate(qlonglong seq);
    // Emitted by the test: the room's subscription was granted (again).
    void sigRoomSubscribed(const QString& room);

private:
    QMap<qint64, QString> m_fetched;
};
