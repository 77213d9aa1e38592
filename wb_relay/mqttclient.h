#pragma once

#include "kcwebdatacommunite_global.h"
#include "kcwebdatasettings.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QVector>

struct mosquitto;

// The relay's MQTT subscriber over libmosquitto: connects to the broker with the settings' user
// name and password (never logged), keeps a map of topics and their QoS and subscribes all of them
// again after every (re)connection. libmosquitto's network thread reconnects by itself every
// reconnect interval; its events reach this object's thread queued.
class KCWEBDATACOMMUNITE_EXPORT MqttClient : public QObject
{
    Q_OBJECT
public:
    MqttClient(const KcWebDataSettings& settings, QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting (and reconnecting) when not started yet.
    void connectToBroker();
    // Enters the topic and subscribes it at once when connected; a known topic changes nothing.
    // A topic MQTT cannot subscribe as plain text (empty, wildcards, bad UTF-8) is refused.
    void subscribeTopic(const QString& topic, quint8 qos);
    // Drops the topic and unsubscribes it at once when connected.
    void unsubscribeTopic(const QString& topic);

    bool isConnected() const { return m_connected; }
    QMap<QString, quint8> topics() const { return m_topics; }
    QString clientId() const { return m_clientId; }

    // A room id that can be subscribed as one exact topic.
    static bool isUsableTopic(const QString& topic);

signals:
    void received(const QString& message);
    void error();
    void disconnected();
    // The broker accepted the connection (also after each reconnect).
    void connected();
    // The broker granted a subscription of the topic.
    void subscribed(const QString& topic);

private slots:
    void onConnected();
    void onDisconnected();
    void onReceived(const QString& topic, const QByteArray& payload);
    void onSubscribed(int mid, const QVector<int>& granted);
    void onError(int reason);

private:
    friend struct MqttClientCallbacks;

    void subscribeNow(const QString& topic, quint8 qos);
    void retryConnect();

    const KcWebDataSettings m_settings;
    const QString m_clientId;
    mosquitto* m_mosq = nullptr;
    bool m_started = false;
    // libmosquitto's network thread waits for a first connection that was made; until one is,
    // it is tried again here.
    QTimer m_connectRetry;
    bool m_retryReported = false;
    bool m_connected = false;
    bool m_refusalReported = false;
    QMap<QString, quint8> m_topics;
    // Subscriptions awaiting the broker's answer: message id -> topic.
    QHash<int, QString> m_pending;
};
