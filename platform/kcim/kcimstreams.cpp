/*
 * Rebuilds each sender's order over a link that can lose or repeat messages. The sending half
 * numbers messages per group from 1 and keeps recent ones; the receiving half tracks the next
 * number due from each sender and parks later ones. New messages, announced heads, gone ranges and
 * given-up gaps pass through drain, which hands on what is due and opens or closes the gap; a gap
 * is open while wantedUpTo is at least next. Deliveries and requests are only collected in
 * Actions, for the caller to carry out. The receiving half takes no lock, so its calls must not
 * overlap.
 */
#include "kcimstreams.h"

#include <QMutexLocker>

// KcIMOutbox

KcIMOutbox::KcIMOutbox(const QByteArray& stream)
    : m_stream(stream)
{
}

QByteArray KcIMOutbox::stream() const
{
    QMutexLocker locker(&m_mutex);
    return m_stream;
}

// Pruning comes before the append, so a full group drops to 4999 messages and ends at 5000 again.
// The counter outlives pruned messages, so a number is not used twice within a stream.
qint64 KcIMOutbox::add(const QString& group, const QByteArray& payload, qint64 nowMs)
{
    QMutexLocker locker(&m_mutex);
    Group& kept = m_groups[group];
    prune(kept, nowMs);
    const qint64 seq = ++kept.last;
    kept.messages.push_back(Message{seq, nowMs, payload});
    return seq;
}

qint64 KcIMOutbox::head(const QString& group) const
{
    QMutexLocker locker(&m_mutex);
    return m_groups.value(group).last;
}

// With 4 to 9 kept, asking for 2 to 12 returns 4 to 9 and reports 2 to 3 and 10 to 12 as gone. An
// unknown group or a range outside the kept numbers is reported gone whole. gone must not be null.
QList<KcIMOutbox::Kept> KcIMOutbox::range(const QString& group, qint64 from, qint64 upto,
                                            QList<QPair<qint64, qint64>>* gone) const
{
    QList<Kept> found;
    if (from < 1 || upto < from)
        return found;
    QMutexLocker locker(&m_mutex);
    const auto it = m_groups.constFind(group);
    const qint64 first = it == m_groups.constEnd() || it->messages.empty() ? 0 : it->messages.front().seq;
    const qint64 last = it == m_groups.constEnd() || it->messages.empty() ? 0 : it->messages.back().seq;
    qint64 expected = from;
    if (first > 0 && upto >= first && from <= last) {
        // Numbers are consecutive in the deque: index by offset.
        const qint64 begin = qMax(from, first);
        const qint64 end = qMin(upto, last);
        if (begin > expected)
            gone->append({expected, begin - 1});
        for (qint64 seq = begin; seq <= end; ++seq) {
            const Message& message = it->messages.at(size_t(seq - first));
            found.append(Kept{message.seq, message.payload});
        }
        expected = end + 1;
    }
    if (expected <= upto)
        gone->append({expected, upto});
    return found;
}

// Removes from the front only, which keeps the remaining numbers consecutive, as range needs for
// its indexing. Runs only from add, so a quiet group holds messages past KeepMs.
void KcIMOutbox::prune(Group& group, qint64 nowMs)
{
    while (!group.messages.empty()
           && (nowMs - group.messages.front().keptAtMs > KeepMs || int(group.messages.size()) >= KeepMessages))
        group.messages.pop_front();
}

// KcIMInbox

void KcIMInbox::joined(const QString& group, bool first, qint64 nowMs)
{
    // A later call with first false leaves the old join time, so a sender first met after a
    // reconnect usually counts as a newcomer and is read from number 1.
    Group& g = m_groups[group];
    if (first)
        g.joinedAtMs = nowMs;
}

// Within the window, a first message 7 sets next to 7 and is delivered, while a head of 7 sets
// next to 8 as that message was sent earlier. After the window either one sets next to 1, so the
// missed numbers become a gap. A sender whose stream changed also starts at 1, even inside the
// window, and what was held of its old stream is dropped.
void KcIMInbox::meet(Group& group, Peer& peer, const QByteArray& stream, qint64 firstSeen, bool live, qint64 nowMs,
                     const QString& sender, Actions* actions)
{
    const bool restarted = !peer.stream.isEmpty();
    const bool inWindow = group.joinedAtMs < 0 || nowMs - group.joinedAtMs < JoinWindowMs;
    peer = Peer();
    peer.stream = stream;
    if (inWindow && !restarted) {
        // There before this client: from what it sends now on.
        peer.next = live ? firstSeen : firstSeen + 1;
        return;
    }
    // Came (back) while this client was in the group: all of it.
    peer.next = 1;
    if (firstSeen > 1)
        actions->notes.append(QStringLiteral("%1 of %2 speaks anew; its first %3 message(s) are asked for")
                                  .arg(sender, QString::fromUtf8(stream).left(8))
                                  .arg(live ? firstSeen - 1 : firstSeen));
}

KcIMInbox::Actions KcIMInbox::onMessage(const QString& groupId, const QString& sender, const QByteArray& stream,
                                        qint64 seq, const QByteArray& payload, qint64 nowMs)
{
    Actions actions;
    if (seq < 1 || stream.isEmpty()) {
        actions.notes.append(QStringLiteral("dropped a message of %1 without a usable number").arg(sender));
        return actions;
    }
    Group& group = m_groups[groupId];
    Peer& peer = group.peers[sender];
    if (peer.stream != stream)
        meet(group, peer, stream, seq, true, nowMs, sender, &actions);
    if (seq < peer.next)
        return actions; // had it already
    if (seq - peer.next > MaxGap) {
        actions.notes.append(QStringLiteral("%1 jumped from number %2 to %3; taken from there on")
                                 .arg(sender)
                                 .arg(peer.next)
                                 .arg(seq));
        peer.held.clear();
        peer.gone.clear();
        peer.next = seq;
        peer.wantedUpTo = 0;
    }
    peer.held.insert(seq, payload);
    // With next at 5, message 8 is held and wantedUpTo becomes 7, so drain asks for 5 to 7.
    if (seq > peer.next)
        peer.wantedUpTo = qMax(peer.wantedUpTo, seq - 1);
    drain(groupId, sender, peer, nowMs, &actions);
    return actions;
}

KcIMInbox::Actions KcIMInbox::onHead(const QString& groupId, const QString& sender, const QByteArray& stream, qint64 seq,
                                     qint64 nowMs)
{
    Actions actions;
    // Zero is valid here: the sender has sent nothing yet, and meet then sets next to 1.
    if (seq < 0 || stream.isEmpty())
        return actions;
    Group& group = m_groups[groupId];
    Peer& peer = group.peers[sender];
    if (peer.stream != stream)
        meet(group, peer, stream, seq, false, nowMs, sender, &actions);
    if (seq >= peer.next) {
        // The head itself is still missing, unlike the number in onMessage, hence >= here and >
        // there: both accept at most 2000 missing numbers.
        if (seq - peer.next >= MaxGap) {
            actions.notes.append(QStringLiteral("%1 says it is at number %2, far beyond %3; taken from there on")
                                     .arg(sender)
                                     .arg(seq)
                                     .arg(peer.next));
            peer.held.clear();
            peer.gone.clear();
            peer.next = seq + 1;
            peer.wantedUpTo = 0;
            return actions;
        }
        peer.wantedUpTo = qMax(peer.wantedUpTo, seq);
        drain(groupId, sender, peer, nowMs, &actions);
    }
    return actions;
}

KcIMInbox::Actions KcIMInbox::onGone(const QString& groupId, const QString& sender, const QByteArray& stream,
                                     qint64 from, qint64 upto, qint64 nowMs)
{
    Actions actions;
    const auto group = m_groups.find(groupId);
    if (group == m_groups.end())
        return actions;
    const auto peer = group->peers.find(sender);
    // An answer about an older stream, or about numbers already passed, must not move next.
    if (peer == group->peers.end() || peer->stream != stream || upto < peer->next || from > upto)
        return actions;
    actions.notes.append(QStringLiteral("%1 no longer has its messages %2 to %3; they are skipped")
                             .arg(sender)
                             .arg(qMax(from, peer->next))
                             .arg(upto));
    peer->gone.insert(qMax(from, peer->next), upto);
    drain(groupId, sender, *peer, nowMs, &actions);
    return actions;
}

KcIMInbox::Actions KcIMInbox::onTimer(qint64 nowMs)
{
    Actions actions;
    for (auto group = m_groups.begin(); group != m_groups.end(); ++group) {
        for (auto peer = group->peers.begin(); peer != group->peers.end(); ++peer) {
            if (peer->wantedUpTo < peer->next)
                continue;
            if (peer->gapSinceMs >= 0 && nowMs - peer->gapSinceMs >= GiveUpMs) {
                // Only the gap before the first held message is given up. With next at 5 and 8 and
                // 10 held, 5 to 7 are skipped, 8 is delivered, and the gap at 9 gets a full wait
                // of its own.
                const qint64 resume = peer->held.isEmpty() ? peer->wantedUpTo + 1 : peer->held.firstKey();
                actions.notes.append(QStringLiteral("gave up waiting for messages %1 to %2 of %3")
                                         .arg(peer->next)
                                         .arg(resume - 1)
                                         .arg(peer.key()));
                peer->gone.insert(peer->next, resume - 1);
                drain(group.key(), peer.key(), *peer, nowMs, &actions);
            } else if (peer->askedAtMs < 0 || nowMs - peer->askedAtMs >= RetryMs) {
                ask(group.key(), peer.key(), *peer, nowMs, &actions);
            }
        }
    }
    return actions;
}

bool KcIMInbox::waiting() const
{
    for (const Group& group : m_groups) {
        for (const Peer& peer : group.peers) {
            if (peer.wantedUpTo >= peer.next)
                return true;
        }
    }
    return false;
}

// Without the new start time, an outage longer than GiveUpMs would make the next onTimer drop the
// gaps unasked. Clearing askedAtMs makes that call ask at once.
void KcIMInbox::restartWaits(qint64 nowMs)
{
    for (Group& group : m_groups) {
        for (Peer& peer : group.peers) {
            if (peer.wantedUpTo >= peer.next) {
                peer.gapSinceMs = nowMs;
                peer.askedAtMs = -1;
            }
        }
    }
}

void KcIMInbox::drain(const QString& groupId, const QString& sender, Peer& peer, qint64 nowMs, Actions* actions)
{
    const qint64 before = peer.next;
    for (;;) {
        // Held numbers below the next one came twice.
        while (!peer.held.isEmpty() && peer.held.firstKey() < peer.next)
            peer.held.erase(peer.held.begin());
        while (!peer.gone.isEmpty() && peer.gone.first() < peer.next)
            peer.gone.erase(peer.gone.begin());
        if (!peer.held.isEmpty() && peer.held.firstKey() == peer.next) {
            actions->deliveries.append(Delivery{groupId, sender, peer.held.take(peer.next)});
            ++peer.next;
            continue;
        }
        // A gone range may begin below next; only its end counts for where to go on.
        if (!peer.gone.isEmpty() && peer.gone.firstKey() <= peer.next) {
            peer.next = peer.gone.first() + 1;
            continue;
        }
        break;
    }
    // The loop leaves only held numbers above next, so anything still held means an open gap.
    if (!peer.held.isEmpty())
        peer.wantedUpTo = qMax(peer.wantedUpTo, peer.held.firstKey() - 1);
    if (peer.wantedUpTo < peer.next) {
        peer.wantedUpTo = 0;
        peer.gapSinceMs = -1;
        peer.askedAtMs = -1;
        return;
    }
    // Only a newly opened gap is asked for here. Later requests come from onTimer, so a burst of
    // messages behind one gap does not repeat the request each time.
    if (peer.gapSinceMs < 0) {
        peer.gapSinceMs = nowMs;
        ask(groupId, sender, peer, nowMs, actions);
    } else if (peer.next > before) {
        // Coming in: the wait starts over.
        peer.gapSinceMs = nowMs;
    }
}

// Stops before the first held number: with next at 5, 8 and 12 held and wantedUpTo at 11, only 5
// to 7 are requested. The gap at 9 to 11 follows once next gets there.
void KcIMInbox::ask(const QString& groupId, const QString& sender, Peer& peer, qint64 nowMs, Actions* actions)
{
    peer.askedAtMs = nowMs;
    // Up to the first held number, or what the sender said it has.
    const qint64 upto = peer.held.isEmpty() ? peer.wantedUpTo : qMin(peer.wantedUpTo, peer.held.firstKey() - 1);
    if (upto < peer.next)
        return;
    // A gap of 1 to 1200 is first requested as 1 to 500; when those are in, onTimer goes on from
    // 501.
    actions->requests.append(Request{groupId, sender, peer.stream, peer.next, qMin(upto, peer.next + MaxRequest - 1)});
}
