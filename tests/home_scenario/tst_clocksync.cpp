/*
 * Runs KcAdjustLocalTime over real loopback sockets and checks which time, if any, it hands to the
 * clock. Each test puts host, port and sometimes a time limit into application properties, gives
 * the sync a recording clock and calls startSync. Server and sync share one thread, so the waits
 * must spin the event loop for either to move on. Failures show as an empty list in the clock and
 * no QTcpSocket left among the sync's children.
 */
#include "kcadjustlocaltime.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// Stands for the machine's clock: a fixed now, and what was set.
class RecordingClock : public IKcSystemClock
{
public:
    QDateTime currentUtc() const override { return now; }
    bool setUtc(const QDateTime& utc) override
    {
        // Appending rather than overwriting lets a test see a second, unwanted set by the count.
        // The fixed now stays as it was.
        set.append(utc);
        return true;
    }
    QDateTime now;
    QList<QDateTime> set;
};

// A Daytime server on loopback: each connection gets the pieces, 50 ms apart, then a close
// unless told to stay open.
class DaytimeServer : public QTcpServer
{
public:
    QList<QByteArray> pieces;
    // With false the server leaves the connection open, so the sync must finish by itself, from a
    // line end or its time limit.
    bool closeAfter = true;
    int connections = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        ++connections;
        // The server is the parent, so sockets go with it at the end of a test. The socket is also
        // the context of the timers below, which drops pending writes once it is gone.
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        int delay = 0;
        for (const QByteArray& piece : qAsConst(pieces)) {
            // The piece is captured by value because the loop is long over when the timer fires.
            // With two pieces the writes come at 0 and 50 ms and the close at 100 ms.
            QTimer::singleShot(delay, socket, [socket, piece] {
                socket->write(piece);
                // Pushes the bytes out now, so that pieces are sent one by one and not gathered
                // into one write.
                socket->flush();
            });
            delay += 50;
        }
        if (closeAfter)
            QTimer::singleShot(delay, socket, [socket] { socket->disconnectFromHost(); });
    }
};

// The text needs its closing Z to be read as UTC; without it, it would be taken as local time and
// shifted by toUTC.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs).toUTC();
}

} // namespace

// The clock sync against a Daytime server in the test, with a recording clock.
class TstClockSync : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void replySetsTimeOfDay_data();
    void replySetsTimeOfDay();
    void badRepliesChangeNothing_data();
    void badRepliesChangeNothing();
    void unreachableServerChangesNothing_data();
    void unreachableServerChangesNothing();
    void silentServerIsLeftAtTheTimeLimit();
};

void TstClockSync::cleanup()
{
    // Setting an invalid QVariant removes a dynamic property. This runs after every data row, so a
    // short time limit or a closed port cannot reach the next one.
    for (const char* property : {"daytimeHost", "daytimePort", "daytimeTimeoutMs"})
        qApp->setProperty(property, QVariant());
}

// Expected times take hours, minutes and seconds from the reply and keep the clock's own
// milliseconds: 12:00:00.250 with a reply of 07:38:37 becomes 07:38:37.250. In the two midnight
// rows the day must change as well.
void TstClockSync::replySetsTimeOfDay_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("expected");
    const QByteArray usual = "61026 26-12-17 07:38:37 00 0 0 512.3 UTC(NIST) * \r\n";
    QTest::newRow("usual") << QList<QByteArray>{usual} << true << utc("2026-12-17T12:00:00.250Z")
                           << utc("2026-12-17T07:38:37.250Z");
    // The first 17 characters end after the hour, "61026 26-12-17 07", so the time itself is split
    // across two writes. The connection stays open, so only the line end can complete the reply.
    QTest::newRow("two writes") << QList<QByteArray>{usual.left(17), usual.mid(17)} << false
                                << utc("2026-12-17T12:00:00.250Z") << utc("2026-12-17T07:38:37.250Z");
    // An empty line and a line of blanks come before the real one, and both must be skipped.
    QTest::newRow("blank line first") << QList<QByteArray>{"\r\n", "  \n61026 26-12-17 07:38:37\n"} << false
                                      << utc("2026-12-17T07:40:00.000Z") << utc("2026-12-17T07:38:37.000Z");
    // There is no line end here, so the close has to mark the reply as complete. The leading blank
    // must not shift the fields.
    QTest::newRow("no line end, closed") << QList<QByteArray>{" 61026 26-12-17 07:38:37"} << true
                                         << utc("2026-12-17T07:00:00.999Z") << utc("2026-12-17T07:38:37.999Z");
    // The clock is two seconds behind across midnight: setting only the time on its current day
    // would put it almost 24 hours back.
    QTest::newRow("just past midnight") << QList<QByteArray>{"61026 26-12-18 00:00:01 00\n"} << true
                                        << utc("2026-12-17T23:59:59.500Z") << utc("2026-12-18T00:00:01.500Z");
    QTest::newRow("just before midnight") << QList<QByteArray>{"61026 26-12-17 23:59:59 00\n"} << true
                                          << utc("2026-12-18T00:00:01.500Z") << utc("2026-12-17T23:59:59.500Z");
}

void TstClockSync::replySetsTimeOfDay()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(bool, closeAfter);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expected);
    DaytimeServer server;
    server.pieces = pieces;
    server.closeAfter = closeAfter;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    qApp->setProperty("daytimeHost", QStringLiteral("127.0.0.1"));
    qApp->setProperty("daytimePort", server.serverPort());
    // Declared before the sync, so it is destroyed after it and the pointer given to setClock
    // stays valid.
    RecordingClock clock;
    clock.now = now;
    KcAdjustLocalTime sync;
    sync.setClock(&clock);
    sync.startSync();
    QTRY_COMPARE(clock.set.size(), 1);
    QCOMPARE(clock.set.first(), expected);
    // Leaves time for a second set or a second connection to show up before both counts are
    // checked again.
    QTest::qWait(300);
    QCOMPARE(clock.set.size(), 1);
    QCOMPARE(server.connections, 1);
}

// Each reply breaks one rule for the time in the third field: digits only, three parts, hour below
// 24, minute below 60. "+7" is a row of its own because a plain integer conversion would accept
// the sign. The empty reply is a close without data.
void TstClockSync::badRepliesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("letters") << QByteArray("61026 26-12-17 aa:bb:cc 00\n");
    QTest::newRow("hour 24") << QByteArray("61026 26-12-17 24:00:00 00\n");
    QTest::newRow("minute 60") << QByteArray("61026 26-12-17 07:60:00 00\n");
    QTest::newRow("two fields") << QByteArray("61026 26-12-17 07:38 00\n");
    QTest::newRow("four fields") << QByteArray("61026 26-12-17 07:38:37:01 00\n");
    QTest::newRow("empty part") << QByteArray("61026 26-12-17 07::37 00\n");
    QTest::newRow("signed") << QByteArray("61026 26-12-17 +7:38:37 00\n");
    QTest::newRow("no third field") << QByteArray("61026 26-12-17\n");
    QTest::newRow("nothing") << QByteArray();
    // Read beyond 1 KiB, this would be a line with a time in its third field.
    QTest::newRow("no line within 1 KiB") << QByteArray(1100, 'x') + " a 07:38:37\n";
}

void TstClockSync::badRepliesChangeNothing()
{
    QFETCH(QByteArray, reply);
    DaytimeServer server;
    server.pieces = {reply};
    QVERIFY(server.listen(QHostAddress::LocalHost));
    qApp->setProperty("daytimeHost", QStringLiteral("127.0.0.1"));
    qApp->setProperty("daytimePort", server.serverPort());
    RecordingClock clock;
    clock.now = utc("2026-12-17T12:00:00.000Z");
    KcAdjustLocalTime sync;
    sync.setClock(&clock);
    sync.startSync();
    // Without a connection the clock would stay untouched anyway and the test would prove nothing.
    // The 500 ms wait then outlasts the server's close at 50 ms.
    QTRY_COMPARE(server.connections, 1);
    QTest::qWait(500);
    QVERIFY(clock.set.isEmpty());
    // The server's own sockets are children of the server, so this finds only one the sync still
    // holds.
    QVERIFY(!sync.findChild<QTcpSocket*>());
}

void TstClockSync::unreachableServerChangesNothing_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("connects");
    QTest::newRow("refused") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("blank in name") << QStringLiteral("time server.example") << false;
    QTest::newRow("empty name") << QString() << false;
}

void TstClockSync::unreachableServerChangesNothing()
{
    QFETCH(QString, host);
    QFETCH(bool, connects);
    quint16 closedPort = 0;
    {
        // The probe gets a free port from the system and gives it up at the end of the block, so a
        // connection to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    qApp->setProperty("daytimeHost", host);
    qApp->setProperty("daytimePort", closedPort);
    // Only the refusal may end the attempt here, not the time limit.
    qApp->setProperty("daytimeTimeoutMs", 60000);
    RecordingClock clock;
    clock.now = utc("2026-12-17T12:00:00.000Z");
    KcAdjustLocalTime sync;
    sync.setClock(&clock);
    sync.startSync();
    // A name refused before any lookup makes no socket at all; a refused connection drops it.
    QCOMPARE(bool(sync.findChild<QTcpSocket*>()), connects);
    // Two seconds is far below the 60 second limit set above, so a socket gone by then was dropped
    // because of the refusal.
    QTRY_VERIFY_WITH_TIMEOUT(!sync.findChild<QTcpSocket*>(), 2000);
    QTest::qWait(200);
    QVERIFY(clock.set.isEmpty());
}

// A server that takes the connection and never answers is left at the time limit, and the next
// sync tries again.
void TstClockSync::silentServerIsLeftAtTheTimeLimit()
{
    DaytimeServer server;
    // With no pieces and no close, the server accepts and then does nothing, which leaves only the
    // 300 ms limit to end the attempt.
    server.closeAfter = false;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    qApp->setProperty("daytimeHost", QStringLiteral("127.0.0.1"));
    qApp->setProperty("daytimePort", server.serverPort());
    qApp->setProperty("daytimeTimeoutMs", 300);
    RecordingClock clock;
    KcAdjustLocalTime sync;
    sync.setClock(&clock);
    sync.startSync();
    QTRY_COMPARE(server.connections, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!sync.findChild<QTcpSocket*>(), 5000);
    // Started only after the first socket is gone; a second connection shows that the timeout left
    // the object ready for use.
    sync.startSync();
    QTRY_COMPARE(server.connections, 2);
    QVERIFY(clock.set.isEmpty());
}

QTEST_MAIN(TstClockSync)
#include "tst_clocksync.moc"
