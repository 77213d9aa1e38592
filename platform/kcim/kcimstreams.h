#pragma once

#include "kcim_global.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <deque>

// Store and forward of group messages on top of the broker, which delivers only to connected
// members and forgets what it held when it dies. Each sign-in of a sender numbers its messages per
// group in a stream of its own; it keeps them for a while so that a member that missed some can
// ask for them again. A receiver hands on each sender's messages once and in order, holding back
// what comes after a gap until the gap is filled, given up by the sender, or waited for too long.

// The sender's side: numbers and keeps the messages of this sign-in. Safe from any thread.
class KCIM_EXPORT KcIMOutbox
{
public:
    // How long and how many messages per group are kept for members asking again.
    static constexpr qint64 KeepMs = 10 * 60 * 1000;
    static constexpr int KeepMessages = 5000;

    explicit KcIMOutbox(const QByteArray& stream = QByteArray());

    QByteArray stream() const;
    // Numbers the message and keeps it; the message's number in its group.
    qint64 add(const QString& group, const QByteArray& payload, qint64 nowMs);
    // The group's newest number; 0 before the first.
    qint64 head(const QString& group) const;

    struct Kept
    {
        qint64 seq = 0;
        QByteArray payload;
    };
    // The kept messages of from..upto, in order; the numbers of the range no longer (or never)
    // kept go to gone as ranges.
    QList<Kept> range(const QString& group, qint64 from, qint64 upto, QList<QPair<qint64, qint64>>* gone) const;

private:
    struct Message
    {
        qint64 seq = 0;
        qint64 keptAtMs = 0;
        QByteArray payload;
    };
    struct Group
    {
        qint64 last = 0;
        std::deque<Message> messages;
    };
    void prune(Group& group, qint64 nowMs);

    mutable QMutex m_mutex;
    QByteArray m_stream;
    QHash<QString, Group> m_groups;
};

// The receiver's side: for each group and sender, what was handed on and what waits for a gap.
// On the client's thread; time comes from the caller.
class KCIM_EXPORT KcIMInbox
{
public:
    // A member seen first this soon after this client joined the group was there before: its
    // earlier messages are not this client's business. One seen later started after the join,
    // and all its messages are.
    static constexpr qint64 JoinWindowMs = 3000;
    // A gap is asked for again this often, and given up after this long.
    static constexpr qint64 RetryMs = 1000;
    static constexpr qint64 GiveUpMs = 15000;
    // A number this far beyond the next one is no gap but a sender that numbers anew.
    static constexpr qint64 MaxGap = 2000;
    // A request asks for this many messages at most.
    static constexpr qint64 MaxRequest = 500;

    struct Delivery
    {
        QString group;
        QString sender;
        QByteArray payload;
    };
    // Ask sender for its messages from..upto of stream, in group.
    struct Request
    {
        QString group;
        QString sender;
        QByteArray stream;
        qint64 from = 0;
        qint64 upto = 0;
    };
    struct Actions
    {
        QList<Delivery> deliveries;
        QList<Request> requests;
        QStringList notes; // what the log should say
    };

    // This client's subscription to the group stands (first join: the window opens; again after
    // a lost connection: no window).
    void joined(const QString& group, bool first, qint64 nowMs);
    Actions onMessage(const QString& group, const QString& sender, const QByteArray& stream, qint64 seq,
                      const QByteArray& payload, qint64 nowMs);
    // The sender says its newest number is seq.
    Actions onHead(const QString& group, const QString& sender, const QByteArray& stream, qint64 seq, qint64 nowMs);
    // The sender no longer has from..upto.
    Actions onGone(const QString& group, const QString& sender, const QByteArray& stream, qint64 from, qint64 upto,
                   qint64 nowMs);
    // Asks again for gaps whose time came, gives up those waited for too long.
    Actions onTimer(qint64 nowMs);
    // Whether a gap is open (the caller's timer need only run then).
    bool waiting() const;
    // The connection is back: gaps are waited for from now on, not from before the outage.
    void restartWaits(qint64 nowMs);

private:
    struct Peer
    {
        QByteArray stream;
        qint64 next = 0;            // the next number to hand on
        QMap<qint64, QByteArray> held;
        QMap<qint64, qint64> gone;  // numbers the sender no longer has: from -> upto
        qint64 wantedUpTo = 0;      // the gap runs from next to here
        qint64 gapSinceMs = -1;
        qint64 askedAtMs = -1;
    };
    struct Group
    {
        qint64 joinedAtMs = -1;
        QHash<QString, Peer> peers;
    };

    // A stream not seen before from this sender: where to start.
    void meet(Group& group, Peer& peer, const QByteArray& stream, qint64 firstSeen, bool live, qint64 nowMs,
              const QString& sender, Actions* actions);
    // Hands on what follows without a gap; asks for the gap up to wantedUpTo when one is open.
    void drain(const QString& groupId, const QString& sender, Peer& peer, qint64 nowMs, Actions* actions);
    void ask(const QString& groupId, const QString& sender, Peer& peer, qint64 nowMs, Actions* actions);

    QHash<QString, Group> m_groups;
};
