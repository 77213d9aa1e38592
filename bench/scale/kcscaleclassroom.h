#pragma once

#include "kcwebdatasettings.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class KcIM;
class KcWebDataCommunite;
struct KcScaleTally;

// One classroom of the load: the project's IM client and whiteboard relay, signed in to the
// broker, in its course group and room. Sends classroom events (and, as speaker, strokes) when
// told, and counts what reaches it, with the delivery latency, into the worker's tally.
class KcScaleClassroom : public QObject
{
    Q_OBJECT
public:
    struct Account
    {
        QString uid;
        QString sign;
        QString course;
        bool speaker = false;
        int groupSize = 0;
    };

    KcScaleClassroom(const Account& account, const KcWebDataSettings& relaySettings, const QString& brokerHost,
                     quint16 brokerPort, KcScaleTally* tally, QObject* parent = nullptr);
    ~KcScaleClassroom() override;

    // Signs in, enters the group (the speaker creates it) and the whiteboard room.
    void start();
    bool isReady() const { return m_inGroup && m_inRoom; }
    bool isSignedIn() const { return m_signedIn; }
    bool isInGroup() const { return m_inGroup; }
    bool isInRoom() const { return m_inRoom; }
    bool hasFailed() const { return m_failed; }
    bool isSpeaker() const { return m_account.speaker; }
    const QString& uid() const { return m_account.uid; }

    void sendEvent(qint64 nowUs);
    void drawStroke(qint64 nowUs);
    // Strokes accepted by the relay and not stored yet.
    int pendingStrokes() const;

signals:
    void sigReady();
    void sigFailed(const QString& why);

private:
    void onResult(const QJsonObject& result);
    void requestGroup();
    void onEvent(const QString& groupId, const QString& senderUid, const QString& text);
    void onNotice(qlonglong seq);
    void onDataReady(bool ok);
    void fail(const QString& why);
    void checkReady();

    const Account m_account;
    const QString m_brokerHost;
    const quint16 m_brokerPort;
    const KcWebDataSettings m_relaySettings;
    KcScaleTally* m_tally;
    std::unique_ptr<KcIM> m_im;
    std::unique_ptr<KcWebDataCommunite> m_relay;
    bool m_signedIn = false;
    bool m_inGroup = false;
    bool m_inRoom = false;
    bool m_failed = false;
    bool m_readyAnnounced = false;
    int m_joinAttempts = 0;
    qint64 m_eventSerial = 0;
    qint64 m_strokeSerial = 0;
    QSet<QString> m_eventsSeen;
    QSet<qlonglong> m_batchesSeen;
};
