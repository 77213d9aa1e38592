// Store and forward of group messages without a broker: what a receiver hands on, holds back and
// asks for, and what a sender keeps, for the arrivals that a broker and a network can produce.
#include "kcimstreams.h"

#include <QtTest>

namespace {

const QString Group = QStringLiteral("course-1");
const QString Sender = QStringLiteral("1001");
const QByteArray Stream = "stream-a";

using Range = QPair<qint64, qint64>;

// One step the receiver sees: a message, a head or a gone notice, at a time.
struct Step
{
    enum Kind { Message, Head, Gone, Timer } kind = Message;
    qint64 seq = 0;      // the message's number; the head; the first gone number
    qint64 upto = 0;     // the last gone number
    qint64 atMs = 0;
    QByteArray stream = Stream;
};

Step message(qint64 seq, qint64 atMs = 0, const QByteArray& stream = Stream)
{
    return Step{Step::Message, seq, 0, atMs, stream};
}
Step head(qint64 seq, qint64 atMs = 0, const QByteArray& stream = Stream)
{
    return Step{Step::Head, seq, 0, atMs, stream};
}
Step gone(qint64 from, qint64 upto, qint64 atMs = 0)
{
    return Step{Step::Gone, from, upto, atMs, Stream};
}
Step timer(qint64 atMs)
{
    return Step{Step::Timer, 0, 0, atMs, Stream};
}

// The payload of message n of a stream.
QByteArray payloadOf(const QByteArray& stream, qint64 seq)
{
    return stream + '#' + QByteArray::number(seq);
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TstKcIMStreams : public QObject
{
    Q_OBJECT

private slots:
    void receiver_data();
    void receiver();
    void gapWaitsRestartAfterAnOutage();
    void senderKeepsAndForgets();
};

void TstKcIMStreams::receiver_data()
{
    QTest::addColumn<qint64>("joinedAtMs"); // this client's first join of the group
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("delivered"); // "stream#seq" in order
    QTest::addColumn<QList<Range>>("requested");

    const qint64 late = KcIMInbox::JoinWindowMs + 1;
    QTest::newRow("in order") << qint64(0) << QList<Step>{message(1), message(2), message(3)}
                              << QStringList{"stream-a#1", "stream-a#2", "stream-a#3"} << QList<Range>{};
    QTest::newRow("twice") << qint64(0) << QList<Step>{message(1), message(2), message(1), message(2), message(3)}
                           << QStringList{"stream-a#1", "stream-a#2", "stream-a#3"} << QList<Range>{};
    QTest::newRow("gap, held until filled")
            << qint64(0) << QList<Step>{message(1), message(4), message(5), message(2), message(3)}
            << QStringList{"stream-a#1", "stream-a#2", "stream-a#3", "stream-a#4", "stream-a#5"}
            << QList<Range>{{2, 3}};
    QTest::newRow("gap, the sender no longer has it")
            << qint64(0) << QList<Step>{message(1), message(4), gone(2, 3)}
            << QStringList{"stream-a#1", "stream-a#4"} << QList<Range>{{2, 3}};
    QTest::newRow("gap, asked again, then given up")
            << qint64(0)
            << QList<Step>{message(1, 0), message(3, 10), timer(10 + KcIMInbox::RetryMs),
                           timer(10 + KcIMInbox::GiveUpMs), message(2, 20 + KcIMInbox::GiveUpMs), message(4, 30 + KcIMInbox::GiveUpMs)}
            << QStringList{"stream-a#1", "stream-a#3", "stream-a#4"} << QList<Range>{{2, 2}, {2, 2}};
    QTest::newRow("head beyond what came")
            << qint64(0) << QList<Step>{message(1), head(3), message(2), message(3)}
            << QStringList{"stream-a#1", "stream-a#2", "stream-a#3"} << QList<Range>{{2, 3}};
    QTest::newRow("head of what came") << qint64(0) << QList<Step>{message(1), head(1)}
                                       << QStringList{"stream-a#1"} << QList<Range>{};
    // A member there before this client joined: from what it sends now on.
    QTest::newRow("met in the join window") << qint64(0) << QList<Step>{message(7), message(8)}
                                            << QStringList{"stream-a#7", "stream-a#8"} << QList<Range>{};
    QTest::newRow("head in the join window") << qint64(0) << QList<Step>{head(7), message(8)}
                                             << QStringList{"stream-a#8"} << QList<Range>{};
    // One that came after the join: all of it.
    QTest::newRow("met after the join window")
            << qint64(0) << QList<Step>{message(3, late), message(1, late), message(2, late)}
            << QStringList{"stream-a#1", "stream-a#2", "stream-a#3"} << QList<Range>{{1, 2}};
    QTest::newRow("head after a reconnect")
            << qint64(0) << QList<Step>{timer(late), head(2, late), message(1, late), message(2, late)}
                                            << QStringList{"stream-a#1", "stream-a#2"} << QList<Range>{{1, 2}};
    // The sender's program started again: its new stream from its first message.
    QTest::newRow("sender started again")
            << qint64(0) << QList<Step>{message(1), message(2), message(2, late, "stream-b"), message(1, late, "stream-b")}
            << QStringList{"stream-a#1", "stream-a#2", "stream-b#1", "stream-b#2"} << QList<Range>{{1, 1}};
    QTest::newRow("far jump is a new start")
            << qint64(0) << QList<Step>{message(1), message(3 + KcIMInbox::MaxGap), message(4 + KcIMInbox::MaxGap)}
            << QStringList{"stream-a#1", QStringLiteral("stream-a#%1").arg(3 + KcIMInbox::MaxGap),
                           QStringLiteral("stream-a#%1").arg(4 + KcIMInbox::MaxGap)}
            << QList<Range>{};
    QTest::newRow("no number") << qint64(0) << QList<Step>{message(0), message(1)} << QStringList{"stream-a#1"}
                               << QList<Range>{};
}

void TstKcIMStreams::receiver()
{
    QFETCH(qint64, joinedAtMs);
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, delivered);
    QFETCH(QList<Range>, requested);

    KcIMInbox inbox;
    inbox.joined(Group, true, joinedAtMs);
    QStringList handedOn;
    QList<Range> asked;
    for (const Step& step : qAsConst(steps)) {
        KcIMInbox::Actions actions;
        switch (step.kind) {
        case Step::Message:
            actions = inbox.onMessage(Group, Sender, step.stream, step.seq, payloadOf(step.stream, step.seq), step.atMs);
            break;
        case Step::Head:
            actions = inbox.onHead(Group, Sender, step.stream, step.seq, step.atMs);
            break;
        case Step::Gone:
            actions = inbox.onGone(Group, Sender, step.stream, step.seq, step.upto, step.atMs);
            break;
        case Step::Timer:
            actions = inbox.onTimer(step.atMs);
            break;
        }
        for (const KcIMInbox::Delivery& delivery : actions.deliveries) {
            QCOMPARE(delivery.group, Group);
            QCOMPARE(delivery.sender, Sender);
            handedOn.append(QString::fromUtf8(delivery.payload));
        }
        for (const KcIMInbox::Request& request : actions.requests) {
            QCOMPARE(request.sender, Sender);
            QCOMPARE(request.stream, step.stream);
            asked.append({request.from, request.upto});
        }
    }
    QCOMPARE(handedOn, delivered);
    QCOMPARE(asked, requested);
    QVERIFY(!inbox.waiting());
}

// A gap open when the connection went: the wait starts over when it is back, so that a long
// outage does not give up what the sender can still send once it hears the request.
void TstKcIMStreams::gapWaitsRestartAfterAnOutage()
{
    KcIMInbox inbox;
    inbox.joined(Group, true, 0);
    inbox.onMessage(Group, Sender, Stream, 1, "1", 0);
    QCOMPARE(inbox.onMessage(Group, Sender, Stream, 3, "3", 100).requests.size(), 1);
    QVERIFY(inbox.waiting());
    // The connection was gone for longer than the wait.
    const qint64 back = 100 + 2 * KcIMInbox::GiveUpMs;
    inbox.restartWaits(back);
    const KcIMInbox::Actions retry = inbox.onTimer(back + KcIMInbox::RetryMs);
    QVERIFY(retry.deliveries.isEmpty());
    QCOMPARE(retry.requests.size(), 1);
    const KcIMInbox::Actions filled = inbox.onMessage(Group, Sender, Stream, 2, "2", back + KcIMInbox::RetryMs + 5);
    QCOMPARE(filled.deliveries.size(), 2);
    QCOMPARE(filled.deliveries.at(0).payload, QByteArray("2"));
    QCOMPARE(filled.deliveries.at(1).payload, QByteArray("3"));
    QVERIFY(!inbox.waiting());
}

void TstKcIMStreams::senderKeepsAndForgets()
{
    KcIMOutbox outbox("s");
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(outbox.add(Group, QByteArray::number(n), n * 1000), qint64(n));
    QCOMPARE(outbox.add(QStringLiteral("other"), "x", 5000), qint64(1));
    QCOMPARE(outbox.head(Group), qint64(5));
    QCOMPARE(outbox.head(QStringLiteral("none")), qint64(0));

    QList<Range> gone;
    QList<KcIMOutbox::Kept> kept = outbox.range(Group, 2, 4, &gone);
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept.first().seq, qint64(2));
    QCOMPARE(kept.last().payload, QByteArray("4"));
    QVERIFY(gone.isEmpty());

    // Beyond the newest: never sent.
    kept = outbox.range(Group, 4, 9, &gone);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(gone, (QList<Range>{{6, 9}}));

    // Older than the keeping time: forgotten at the next message.
    QCOMPARE(outbox.add(Group, "6", 2500 + KcIMOutbox::KeepMs), qint64(6));
    gone.clear();
    kept = outbox.range(Group, 1, 6, &gone);
    QCOMPARE(gone, (QList<Range>{{1, 2}}));
    QCOMPARE(kept.size(), 4);
    QCOMPARE(kept.first().seq, qint64(3));

    gone.clear();
    QVERIFY(outbox.range(Group, 0, 3, &gone).isEmpty());
    QVERIFY(outbox.range(Group, 3, 2, &gone).isEmpty());
    QVERIFY(gone.isEmpty());
}

QTEST_GUILESS_MAIN(TstKcIMStreams)
#include "tst_kcimstreams.moc"
