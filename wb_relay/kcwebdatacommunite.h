#pragma once

#include "ikcwebdatacommunite.h"
#include "kclocalstore.h"
#include "kcwebdatacommunite_global.h"
#include "kcwebdatasettings.h"

#include <QObject>

class Kchttp;
class KcReceiveThread;
class KcSendThread;
class MqttClient;

// The whiteboard message relay of one classroom program: batches outgoing messages to the
// whiteboard message service, follows the room's announced numbers over MQTT and fetches
// numbered messages by range. Lives on the GUI thread; its send and receive threads run from
// construction to destruction.
class KCWEBDATACOMMUNITE_EXPORT KcWebDataCommunite : public QObject, public IKcWebDataCommunite
{
    Q_OBJECT
public:
    // Settings from KcWebDataSettings::fromDefaultFile().
    KcWebDataCommunite();
    explicit KcWebDataCommunite(const KcWebDataSettings& settings);
    // Wakes and ends both threads; a batch not yet stored is dropped with a log line.
    ~KcWebDataCommunite() override;

    QObject* getObject() override { return this; }
    bool mSendDataToServer(QJsonObject message) override;
    void mUpdateData(qint64 startSeq, qint64 endSeq) override;
    QMap<qint64, QString> mReceiveData() override;
    void setRoomID(QString room) override;
    void exitRoom(QString room) override;
    void setFilterMsg(bool filter) override { m_filter = filter; }
    QMap<qint64, QString> getAllLocallMsg(QString room) override;
    void deleteMsgByRoom(QString room) override;

    QString room() const { return m_room; }
    bool isActive() const { return m_active; }
    bool filterMsg() const { return m_filter; }
    const KcWebDataSettings& settings() const { return m_settings; }
    // Messages queued or being posted.
    int pendingMessages() const;

signals:
    void sigNewDataReady(bool ok);
    void sigNewIndex(qlonglong seq);
    void sigIndexUpdate(qlonglong seq);
    // The broker granted the subscription of the current room, at entering it and again after
    // every reconnection. Announcements sent while it was not subscribed are lost, so the receiving
    // side fetches what it has not applied yet rather than wait for the next one.
    void sigRoomSubscribed(const QString& room);

public slots:
    void slotMqttMSG(const QString& msg);

private slots:
    void slotTopicSubscribed(const QString& topic);

private:
    const KcWebDataSettings m_settings;
    QString m_room;
    Kchttp* m_http = nullptr;
    MqttClient* m_mqtt = nullptr;
    KcSendThread* m_sendThread = nullptr;
    KcReceiveThread* m_receiveThread = nullptr;
    KcLocalStore m_store;
    bool m_active = true;
    bool m_filter = true;
    // Refusals in a row, so that a full queue logs once per episode.
    int m_refusedInRow = 0;
};
