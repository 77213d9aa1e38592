/*
 * Ties the parts of the relay together. Outgoing messages pass through mSendDataToServer into the
 * send thread's queue, and the numbers they were stored under come back as sigNewIndex.
 * Announcements from the MQTT client reach slotMqttMSG and leave as sigIndexUpdate; a range is
 * then requested with mUpdateData and, after sigNewDataReady, its texts are taken with
 * mReceiveData. setRoomID and exitRoom switch m_active, which gates sending, fetching and the
 * subscription signal.
 */
#include "kcwebdatacommunite.h"

#include "kchttp.h"
#include "kcreceivethread.h"
#include "kcsendthread.h"
#include "kcwebdataconstants.h"
#include "kcwebdatalog.h"
#include "mqttclient.h"

using namespace KcWebDataConstants;

KcWebDataCommunite::KcWebDataCommunite()
    : KcWebDataCommunite(KcWebDataSettings::fromDefaultFile())
{
}

KcWebDataCommunite::KcWebDataCommunite(const KcWebDataSettings& settings)
    : m_settings(settings)
{
    qCInfo(lcWebData) << "whiteboard relay: service" << m_settings.serviceUrl << ", broker" << m_settings.brokerHost
                      << "port" << m_settings.brokerPort;
    m_http = new Kchttp(QString(), m_settings, this);
    m_mqtt = new MqttClient(m_settings, this);
    connect(m_mqtt, &MqttClient::received, this, &KcWebDataCommunite::slotMqttMSG);
    connect(m_mqtt, &MqttClient::subscribed, this, &KcWebDataCommunite::slotTopicSubscribed);

    m_store.openLocalStore(m_settings.storeFolder);

    m_sendThread = new KcSendThread(m_settings);
    connect(m_sendThread, &KcSendThread::sigSerialNum, this, &KcWebDataCommunite::sigNewIndex);
    m_sendThread->start();

    m_receiveThread = new KcReceiveThread(m_http, m_settings.queueCapacity);
    connect(m_receiveThread, &KcReceiveThread::sigDataReady, this, &KcWebDataCommunite::sigNewDataReady);
    m_receiveThread->start();
}

KcWebDataCommunite::~KcWebDataCommunite()
{
    // Both threads end before anything they use goes: the receive thread was given the m_http
    // pointer, so m_http is deleted after it. The thread objects are created without a parent and
    // need these explicit deletes.
    m_sendThread->stop();
    m_receiveThread->stop();
    delete m_sendThread;
    delete m_receiveThread;
    delete m_http;
    m_http = nullptr;
}

int KcWebDataCommunite::pendingMessages() const
{
    return m_sendThread->pendingMessages();
}

bool KcWebDataCommunite::mSendDataToServer(QJsonObject message)
{
    if (!m_active) {
        // Both refusal reasons share this counter and only the first refusal in a row is logged:
        // three refusals give one line, and the next accepted message logs "after 3 refused" and
        // resets the count.
        if (m_refusedInRow++ == 0)
            qCInfo(lcWebData) << "message refused: the relay left room" << m_room;
        return false;
    }
    if (!m_sendThread->tryPut(message)) {
        if (m_refusedInRow++ == 0)
            qCWarning(lcWebData) << "send queue full (" << m_settings.queueCapacity << "messages ); message refused";
        return false;
    }
    if (m_refusedInRow > 0) {
        qCInfo(lcWebData) << "relay accepts messages again after" << m_refusedInRow << "refused";
        m_refusedInRow = 0;
    }
    return true;
}

void KcWebDataCommunite::mUpdateData(qint64 startSeq, qint64 endSeq)
{
    if (!m_active)
        return;
    m_receiveThread->requestRange(startSeq, endSeq);
}

QMap<qint64, QString> KcWebDataCommunite::mReceiveData()
{
    return m_receiveThread->takeReceivedData();
}

void KcWebDataCommunite::setRoomID(QString room)
{
    qCInfo(lcWebData) << "entering room" << room;
    m_room = room;
    m_http->setRoom(room);
    // Connecting is asynchronous, so on the first entry the topic is just recorded and gets
    // subscribed once the broker accepts the connection. Once started, connectToBroker returns at
    // once.
    m_mqtt->connectToBroker();
    m_mqtt->subscribeTopic(room, RoomTopicQos);
    m_sendThread->setRoom(room);
    m_receiveThread->newRound();
    m_active = true;
}

void KcWebDataCommunite::exitRoom(QString room)
{
    qCInfo(lcWebData) << "leaving room" << room;
    m_mqtt->unsubscribeTopic(room);
    m_active = false;
    m_http->leaveRoom();
    m_receiveThread->newRound();
    // They keep the room they were queued in.
    const int pending = pendingMessages();
    if (pending > 0)
        qCInfo(lcWebData) << pending << "message(s) not stored yet are still posted to the room they were queued in";
}

QMap<qint64, QString> KcWebDataCommunite::getAllLocallMsg(QString room)
{
    return m_store.getAllLocallMsg(room);
}

void KcWebDataCommunite::deleteMsgByRoom(QString room)
{
    m_store.deleteMsgByRoom(room);
}

void KcWebDataCommunite::slotTopicSubscribed(const QString& topic)
{
    // A grant can arrive after its room was left or changed; it is not reported then.
    if (m_active && topic == m_room)
        emit sigRoomSubscribed(topic);
}

void KcWebDataCommunite::slotMqttMSG(const QString& msg)
{
    bool ok = false;
    // Surrounding blanks are accepted: " 42 " gives 42, while "4x" or an empty payload is dropped.
    const qint64 seq = msg.trimmed().toLongLong(&ok);
    if (!ok) {
        qCWarning(lcWebData) << "dropped an announcement that is no number:" << msg.left(20);
        return;
    }
    if (m_filter && m_sendThread->isOwnNumber(seq))
        return;
    emit sigIndexUpdate(seq);
}
