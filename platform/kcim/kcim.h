#pragma once

#include "kcim_global.h"
#include "kcimstreams.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

#include <memory>

struct mosquitto;
class KcIMLog;

// The instant-messaging client: signs in to the MQTT broker, creates and joins course groups and
// carries custom group messages. Results of sign-in and group requests arrive as sigResult
// {"RequstType": "Login" | "CreateGroup" | "JoinGroup", "Success": bool, "ErrorCode": int,
//  "GroupId": text (group requests)}; codes in kcimconstants.h. Messages never come back to their
// sender. After a lost connection the client reconnects by itself and re-subscribes its groups;
// group requests made meanwhile wait for the connection. Group messages are stored and forwarded:
// each reaches every member that was in the group when it was sent once, in the order its sender
// sent it, even when the sender's or the member's connection or the broker was down for a while
// (see kcimstreams.h for how long); what a sender that is ended before its broker took the message
// had sent is lost with it.
// Each sign-in leaves its own random session id on the user's session topic; a client that sees
// another id there was signed in elsewhere: it signs out and emits sigSignedInElsewhere.
// Signals are emitted on the object's thread (the GUI thread for the process-wide client).
class KCIM_EXPORT KcIM : public QObject
{
    Q_OBJECT
public:
    explicit KcIM(QObject* parent = nullptr);
    ~KcIM() override;

    // The process-wide client, living on the application's main thread.
    static KcIM* getInstance();

    // Folder of the client's log file; created when missing.
    void setLogPath(const QString& path);
    // What the log file records: 0 nothing, 1 connection, group and result events, 2 also each
    // message's group, sender and size. Message texts and passwords are never logged.
    void setIMModel(int model);
    // Prepares the MQTT library; login() does it when it has not been done.
    bool initIM();

    // Connects to the broker with identifier as user name and sign as password; answers one
    // sigResult "Login". The application id separates applications sharing a broker; the account
    // type has no counterpart on MQTT. A second login replaces the first session.
    void login(qint64 appId, const QString& identifier, int accountType, const QString& sign);
    // Disconnects without an answer; pending group requests are dropped.
    void logout();

    // Creates the group and joins it. Answers "CreateGroup": 0; 10021 when another user created
    // it; 10025 when this user created it before (still a member, messages flow).
    void createGroup(const QString& groupId);
    // Joins the group. Answers "JoinGroup": 0; 10013 when already a member (messages flow);
    // 10010 when the group does not exist.
    void joinGroup(const QString& groupId);
    // Sends text to the members of the group; fire and forget: while the broker is away the message
    // waits, and it is kept for members that ask for it again. Safe to call from any thread.
    void sendCustomC2GMsg(const QString& groupId, const QString& text);

    // The broker; when not set, the application properties "IMBrokerHost" and "IMBrokerPort",
    // else 127.0.0.1:1883. Read at login.
    void setBrokerHost(const QString& host);
    void setBrokerPort(quint16 port);
    QString brokerHost() const;
    quint16 brokerPort() const;

    bool isConnected() const;
    QString identifier() const;
    // The groups whose messages this client receives.
    QStringList joinedGroups() const;

signals:
    // A custom message of a group; peer is the group id.
    void sigRecMsg(const QString& peer, const QString& msg);
    // The same message with the sender's user id.
    void sigRecMsgFrom(const QString& groupId, const QString& senderUid, const QString& msg);
    void sigResult(const QJsonObject& result);
    // The broker connection came up or went down (also on every reconnect).
    void sigConnectionChanged(bool connected);
    // A newer sign-in of the same user replaced this one; the client has signed out and no longer
    // reconnects.
    void sigSignedInElsewhere();

private:
    struct Session;
    // One createGroup or joinGroup on its way through the broker; requests run one at a time.
    struct GroupRequest
    {
        enum Kind { Create, Join };
        enum Stage { Subscribing, Probing, Claiming, Recording, Joining };
        Kind kind = Create;
        QString groupId;
        Stage stage = Subscribing;
        int mid = -1;               // the subscription or publication awaited
        bool registrySeen = false;  // the group exists
        QString owner;              // its creator, when registrySeen
        QByteArray registryRecord;
        bool memberSeen = false;    // this user's membership record exists
        QByteArray memberRecord;
        bool watching = false;      // the registry and membership topics are subscribed
        bool rivalClaim = false;    // another creator's claim came in before ours was acknowledged
        QByteArray rivalRecord;
        bool finalSuccess = true;   // the answer once the group subscription stands
        int finalCode = 0;
    };
    friend struct KcIMCallbacks;

    void stopSession(bool notify);
    QString resolvedHost() const;
    quint16 resolvedPort() const;
    void finishWithMembership(bool success, int code);
    void postResult(const QString& requestType, bool success, int code, const QString& groupId = QString());

    void handleConnected(quint64 generation, int reason);
    void handleConnectFailed(quint64 generation, int error);
    void handleDisconnected(quint64 generation, int reason);
    void handleSubscribed(quint64 generation, int mid, const QVector<int>& granted);
    void handlePublished(quint64 generation, int mid, int reason);
    void handleMessage(quint64 generation, const QString& topic, const QByteArray& payload, const QByteArray& stream,
                       qint64 seq);
    void handleControl(const QString& groupId, const QString& sender, const QByteArray& payload);
    // The group's subscription stands: tell the members this client's newest number and ask theirs.
    void groupReady(const QString& groupId, bool firstJoin);
    void publishHead(const QString& groupId);
    void publishControl(const QString& groupId, const QJsonObject& control);
    void resend(const QString& groupId, const QString& requester, const QByteArray& stream, qint64 from, qint64 upto);
    void applyInbox(const KcIMInbox::Actions& actions);
    void onGapTimer();
    void retryConnect();
    qint64 nowMs() const { return m_clock.elapsed(); }

    void enqueueRequest(GroupRequest::Kind kind, const QString& groupId);
    void startNextRequest();
    void afterProbe();
    void finishRequest(bool success, int code);
    // The running request starts over from its first step.
    void restartRequest();
    void subscribeGroup(const QString& groupId);
    void onRegistryRecord(const QByteArray& payload);
    void reportLoginFailure(int code, bool always);
    void watchSession();
    void onSessionNotice(const QByteArray& payload);

    // Calls into libmosquitto; return the mid or -1 after logging the error.
    int subscribe(const QStringList& topics);
    void unsubscribe(const QStringList& topics);
    int publish(const QString& topic, const QByteArray& payload, bool retain);
    // A group message with its stream and number; m_mutex held by the caller.
    int publishNumbered(const QByteArray& topic, const QByteArray& payload, const QByteArray& stream, qint64 seq);

    QByteArray makeRegistryRecord() const;
    QByteArray makeMemberRecord() const;

    std::unique_ptr<KcIMLog> m_log;
    bool m_initialized = false;
    QString m_host;
    quint16 m_port = 0;

    // Read by sendCustomC2GMsg on any thread.
    mutable QMutex m_mutex;
    mosquitto* m_mosq = nullptr;
    qint64 m_appId = 0;
    QString m_uid;
    bool m_connected = false;

    std::unique_ptr<Session> m_session;
    quint64 m_generation = 0;
    bool m_loginAnswered = false;
    // This sign-in's id on the session topic, announced once, on its first connection.
    QByteArray m_sessionId;
    bool m_sessionAnnounced = false;
    bool m_loginFailureReported = false;

    QSet<QString> m_groups;
    // The retained records this client wrote or found, put back after the broker lost them.
    QHash<QString, QByteArray> m_memberRecords;
    QHash<QString, QByteArray> m_ownedRegistry;

    QList<GroupRequest> m_requests;
    bool m_requestRunning = false;
    QTimer m_requestTimer;

    // Store and forward: this sign-in's numbered messages (under m_mutex) and what it received.
    std::unique_ptr<KcIMOutbox> m_outbox;
    KcIMInbox m_inbox;
    QTimer m_gapTimer;
    // libmosquitto's network thread waits for a first connection that was made; until one is,
    // it is tried again here.
    QTimer m_connectRetry;
    QElapsedTimer m_clock;
    // Subscriptions made again after a reconnect, by message id: their groups.
    QHash<int, QStringList> m_resubscriptions;
};
