/*
 * Checks how device records become colon-separated datagrams and are read back, and how the
 * searching and the answering end behave over real UDP sockets on loopback. The two conversion
 * tests are table-driven: a _data() slot fills rows, and the slot of the same name fetches them
 * one at a time. The network tests put a plain-socket Peer opposite one object under test, and the
 * last one joins a searcher to a responder. Outgoing datagrams are read at the peer, results from
 * signal spies, and the waits between them run the event loop so that timers and sockets can act.
 */
#include "kcdeviceinforecord.h"
#include "kcdevicelisten.h"
#include "kcdevicenotice.h"
#include "kcfinddevice.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

// Lets QVariant carry the record, which addColumn() and QFETCH need. It has to stand outside the
// unnamed namespace and before the first use of the type in a test table.
Q_DECLARE_METATYPE(DeviceInfoRecord)

namespace {

// The searcher's round length. The quiet checks wait two or four rounds, 300 or 600 ms, so a timer
// that still runs has time to show itself.
constexpr int IntervalMs = 150;
// An upper bound, not a delay: the waits that use it return as soon as their condition holds.
constexpr int WaitMs = 5000;

// The arguments follow the order of the fields in the datagram, so a table row's record can be
// read against its text from left to right.
DeviceInfoRecord makeRecord(double version, int intField, const QString& ip, int port, int type, int serviceContent,
                            int spareInt, const QString& devInfo, bool valid = true)
{
    DeviceInfoRecord record;
    record.version = version;
    record.intField = intField;
    record.ip = ip;
    record.port = port;
    record.type = type;
    record.serviceContent = serviceContent;
    record.spareInt = spareInt;
    record.devInfo = devInfo;
    record.valid = valid;
    return record;
}

// A UDP port on loopback that was free a moment ago.
quint16 freeUdpPort()
{
    // Port 0 makes the system choose. The socket closes on return, which frees the number for the
    // object that is to bind it; 0 as the result means that binding failed.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return socket.localPort();
}

// Plays the other side with plain sockets on 127.0.0.1.
struct Peer
{
    // Must be bound before port() is handed to the other side, since an unbound socket reports
    // port 0.
    QUdpSocket socket;

    bool bind() { return socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return socket.localPort(); }
    // Waits for the next datagram, running the event loop for the objects under test; empty
    // when none came.
    QNetworkDatagram next(int timeoutMs = WaitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!socket.hasPendingDatagrams() && timer.elapsed() < timeoutMs)
            QTest::qWait(5);
        // A datagram that was already queued is returned without any wait, so successive calls
        // hand them out in the order of arrival.
        if (!socket.hasPendingDatagrams())
            return QNetworkDatagram();
        return socket.receiveDatagram();
    }
    // True when nothing arrives for the given time.
    bool staysQuiet(int ms)
    {
        QTest::qWait(ms);
        // Looks at the queue once, after the wait. A datagram left over from an earlier step
        // counts as noise too, so callers have to read or drain what they expect first.
        return !socket.hasPendingDatagrams();
    }
    void send(const QByteArray& data, quint16 port) { socket.writeDatagram(data, QHostAddress::LocalHost, port); }
};

KcDiscoverySettings loopback(quint16 listenPort, quint16 sendPort)
{
    KcDiscoverySettings settings;
    settings.bindAddress = QHostAddress::LocalHost;
    settings.listenPort = listenPort;
    settings.sendPort = sendPort;
    settings.broadcastAddresses = {QHostAddress::LocalHost};
    settings.noticeIntervalMs = IntervalMs;
    return settings;
}

} // namespace

// The slots run in the order of their declaration, but each network test builds its own sockets
// and objects, so none depends on an earlier one.
class TstDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void serialize_data();
    void serialize();
    void parse_data();
    void parse();

    void searcherRepeatsUntilAnswered();
    void searcherTakesOnlyAnswers();
    void searcherOffline();
    void searcherStillSendsAfterBindFailure();
    void responderAnswersForeignRecords();
    void responderAnswerIsNoSearchResult();
};

void TstDiscovery::serialize_data()
{
    QTest::addColumn<DeviceInfoRecord>("record");
    QTest::addColumn<QByteArray>("datagram");

    QTest::newRow("searcher") << makeRecord(0, 0, "255.255.255.255", -1, 0, 1, 0, "abc")
                              << QByteArray("DEVICEINFOMATION:0:0:255.255.255.255:-1:0:1:0:abc:");
    // Pins the defaults of a fresh record: version and intField 1, port -1, the other numbers 0.
    // The empty ip and devInfo leave nothing between their colons, yet the colons stay.
    QTest::newRow("unset record") << DeviceInfoRecord() << QByteArray("DEVICEINFOMATION:1:1::-1:0:0:0::");
    QTest::newRow("responder, UTF-8 devInfo")
        << makeRecord(0, 1, "192.168.1.20", 8080, 0, 3, 0, QStringLiteral("Pad Zoë"))
        << QByteArray("DEVICEINFOMATION:0:1:192.168.1.20:8080:0:3:0:Pad Zo\xc3\xab:");
    QTest::newRow("offline") << makeRecord(0, 0, "255.255.255.255", -1, 2, 7, 0, "offline")
                             << QByteArray("DEVICEINFOMATION:0:0:255.255.255.255:-1:2:7:0:offline:");
    // The version is written in the shorter of plain and exponent form, without padding zeros:
    // 1.5, not 1.500000.
    QTest::newRow("fractional version") << makeRecord(1.5, 0, "a", 1, 1, 1, -4, "d")
                                        << QByteArray("DEVICEINFOMATION:1.5:0:a:1:1:1:-4:d:");
    QTest::newRow("small version") << makeRecord(1e-7, 0, "a", 1, 1, 1, 0, "d")
                                   << QByteArray("DEVICEINFOMATION:1e-07:0:a:1:1:1:0:d:");
    // Six significant digits are kept, so a seven-digit whole number goes over to exponent form
    // and loses its last digit: 1234567 becomes 1.23457e+06.
    QTest::newRow("long version") << makeRecord(1234567.0, 0, "a", 1, 1, 1, 0, "d")
                                  << QByteArray("DEVICEINFOMATION:1.23457e+06:0:a:1:1:1:0:d:");
    // Six digits after rounding, whatever the row's name says: 0.66666… becomes 0.666667.
    QTest::newRow("seven digits") << makeRecord(2.0 / 3.0, 0, "a", 1, 1, 1, 0, "d")
                                  << QByteArray("DEVICEINFOMATION:0.666667:0:a:1:1:1:0:d:");
}

void TstDiscovery::serialize()
{
    QFETCH(DeviceInfoRecord, record);
    QFETCH(QByteArray, datagram);
    QCOMPARE(serializeDeviceInfo(record), datagram);
}

// The rows show that parsing is not the exact reverse of serializing: empty parts are dropped
// before the fields are assigned, and at least eight non-empty parts are needed for a record.
void TstDiscovery::parse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<DeviceInfoRecord>("record");

    QTest::newRow("searcher") << QByteArray("DEVICEINFOMATION:0:0:255.255.255.255:-1:0:1:0:abc:")
                              << makeRecord(0, 0, "255.255.255.255", -1, 0, 1, 0, "abc");
    QTest::newRow("answer") << QByteArray("DEVICEINFOMATION:0:1:10.0.0.9:7000:1:2:0:tablet:")
                            << makeRecord(0, 1, "10.0.0.9", 7000, 1, 2, 0, "tablet");
    // Without the empty part the list is name, 0, 0, 5000, 1, 1, 0, x. So 5000 lands in ip, 1 in
    // port, 1 in type and 0 in serviceContent; x is read as spareInt, which gives 0, and nothing
    // remains for devInfo.
    QTest::newRow("empty ip shifts the fields") << QByteArray("DEVICEINFOMATION:0:0::5000:1:1:0:x:")
                                                << makeRecord(0, 0, "5000", 1, 1, 0, 0, "");
    // The parts from the ninth on are joined without their separators: a, b and c come back as
    // abc, so colons in devInfo do not survive the trip.
    QTest::newRow("colons in devInfo") << QByteArray("DEVICEINFOMATION:0:1:10.0.0.2:9000:1:2:0:a:b::c:")
                                       << makeRecord(0, 1, "10.0.0.2", 9000, 1, 2, 0, "abc");
    // The first part is not compared with the expected word, and the closing colon may be missing.
    QTest::newRow("another first part") << QByteArray("HELLO:0:1:10.0.0.2:9000:1:2:0:x")
                                        << makeRecord(0, 1, "10.0.0.2", 9000, 1, 2, 0, "x");
    // Text in a numeric field reads as 0 and does not make the record invalid.
    QTest::newRow("no numbers") << QByteArray("DEVICEINFOMATION:v:i:ip:p:t:s:z:d:")
                                << makeRecord(0, 0, "ip", 0, 0, 0, 0, "d");
    QTest::newRow("UTF-8 devInfo") << QByteArray("DEVICEINFOMATION:0:1:h:1:1:1:0:Zo\xc3\xab:")
                                   << makeRecord(0, 1, "h", 1, 1, 1, 0, QStringLiteral("Zoë"));
    // One part short of the minimum, so the result is a default record with none of the values
    // that were readable.
    QTest::newRow("seven parts") << QByteArray("DEVICEINFOMATION:0:0:1.2.3.4:1:1:1:") << DeviceInfoRecord();
    QTest::newRow("only colons") << QByteArray("::::::::::::") << DeviceInfoRecord();
    QTest::newRow("empty") << QByteArray() << DeviceInfoRecord();
    // The explicit length keeps the zero byte; without it the array would end after two bytes.
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4) << DeviceInfoRecord();
}

void TstDiscovery::parse()
{
    QFETCH(QByteArray, datagram);
    QFETCH(DeviceInfoRecord, record);
    const DeviceInfoRecord parsed = parseDeviceInfo(datagram);
    // The fields are compared one by one first, so that a failure names the field and both values;
    // the equality check at the end could say no more than false.
    QCOMPARE(parsed.valid, record.valid);
    QCOMPARE(parsed.version, record.version);
    QCOMPARE(parsed.intField, record.intField);
    QCOMPARE(parsed.ip, record.ip);
    QCOMPARE(parsed.port, record.port);
    QCOMPARE(parsed.type, record.type);
    QCOMPARE(parsed.serviceContent, record.serviceContent);
    QCOMPARE(parsed.spareInt, record.spareInt);
    QCOMPARE(parsed.devInfo, record.devInfo);
    QVERIFY(parsed == record);
}

void TstDiscovery::searcherRepeatsUntilAnswered()
{
    Peer device;
    QVERIFY(device.bind());
    std::unique_ptr<IKcDeviceNotice> notice(KcFindDevice::getDeviceNotice(loopback(0, device.port())));
    QSignalSpy failed(notice.get(), &IKcDeviceNotice::failed);
    QSignalSpy successed(notice.get(), &IKcDeviceNotice::successed);
    const QByteArray search("DEVICEINFOMATION:0:0:255.255.255.255:-1:0:1:0:abc:");

    notice->startNotice(1, QStringLiteral("abc"));
    // One broadcast at once, with no failure yet; then one per round, each followed by failed().
    QNetworkDatagram first = device.next();
    // next() returns the first broadcast within the first round, so no failure can be due yet.
    QCOMPARE(first.data(), search);
    QCOMPARE(failed.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 3, WaitMs);
    // next() has already taken the first broadcast, so the queue holds the repeats alone. With
    // three failures reported, at least three of them must be waiting.
    const int rounds = failed.count();
    int repeats = 0;
    while (device.socket.hasPendingDatagrams()) {
        QCOMPARE(device.socket.receiveDatagram().data(), search);
        ++repeats;
    }
    QVERIFY2(repeats >= rounds, "every failed() follows a broadcast");
    // The searcher listens on a port the system chose, and its datagrams carry that port as their
    // source, so this is where an answer has to go.
    const quint16 searcherPort = first.senderPort();

    // The answer's values are taken as written, not from the sender's address.
    device.send("DEVICEINFOMATION:0:1:10.1.2.3:7000:1:1:0:tab:let:", searcherPort);
    QVERIFY(successed.wait(WaitMs));
    // The colon inside tab:let is lost in parsing, so the name arrives as tablet.
    QCOMPARE(successed.first(), (QList<QVariant>{1, QStringLiteral("10.1.2.3"), 7000, QStringLiteral("tablet")}));

    // Stopped: no more broadcasts and no more failures.
    while (device.socket.hasPendingDatagrams())
        device.socket.receiveDatagram();
    const int failures = failed.count();
    // The queue was drained just above, since broadcasts sent before the answer would otherwise
    // look like new ones. 600 ms would hold about four more rounds.
    QVERIFY(device.staysQuiet(IntervalMs * 4));
    QCOMPARE(failed.count(), failures);

    // A second answer is reported again; startNotice resumes the rounds and their failures.
    device.send("DEVICEINFOMATION:0:1:10.1.2.4:7001:1:5:0:second:", searcherPort);
    QTRY_COMPARE_WITH_TIMEOUT(successed.count(), 2, WaitMs);
    QCOMPARE(successed.at(1).at(3).toString(), QStringLiteral("second"));
    notice->startNotice(1, QStringLiteral("abc"));
    // The count had stayed at this value since the stop, so any rise comes from the restarted
    // rounds.
    QTRY_VERIFY_WITH_TIMEOUT(failed.count() > failures, WaitMs);
}

void TstDiscovery::searcherTakesOnlyAnswers()
{
    Peer device;
    QVERIFY(device.bind());
    KcDeviceNotice notice(loopback(0, device.port()));
    QSignalSpy successed(&notice, &IKcDeviceNotice::successed);
    notice.startNotice(4, QStringLiteral("me"));
    const QNetworkDatagram own = device.next();
    QVERIFY(own.isValid());

    // Its own record coming back, a search, an offline record, a short datagram: all ignored.
    device.send(own.data(), notice.localPort());
    device.send("DEVICEINFOMATION:0:1:10.0.0.5:9000:0:4:0:responder:", notice.localPort());
    device.send("DEVICEINFOMATION:0:1:10.0.0.5:9000:2:4:0:offline:", notice.localPort());
    // Six non-empty parts, two fewer than a record needs, although the last one would be the right
    // type.
    device.send("DEVICEINFOMATION:0:1:10.0.0.5:9000:1:", notice.localPort());
    // An answer that follows them is still taken.
    device.send("DEVICEINFOMATION:0:1:10.0.0.5:9000:1:4:0:device:", notice.localPort());
    QVERIFY(successed.wait(WaitMs));
    // The four datagrams before it carried type 0, 0 and 2 or were too short. Had one of them been
    // taken, the first result would not be the device's.
    QCOMPARE(successed.count(), 1);
    QCOMPARE(successed.first(), (QList<QVariant>{4, QStringLiteral("10.0.0.5"), 9000, QStringLiteral("device")}));
}

void TstDiscovery::searcherOffline()
{
    Peer device;
    QVERIFY(device.bind());
    KcDeviceNotice notice(loopback(0, device.port()));
    // Nothing to withdraw before a search.
    notice.sendOffline();
    QVERIFY(device.staysQuiet(IntervalMs * 2));

    notice.startNotice(1, QStringLiteral("abc"));
    QCOMPARE(device.next().data(), QByteArray("DEVICEINFOMATION:0:0:255.255.255.255:-1:0:1:0:abc:"));
    notice.sendOffline();
    // The offline record keeps the address, port and serviceContent of the search; the type goes
    // from 0 to 2 and the text becomes offline.
    QCOMPARE(device.next().data(), QByteArray("DEVICEINFOMATION:0:0:255.255.255.255:-1:2:1:0:offline:"));
    // The timer runs on and repeats the offline record.
    QCOMPARE(device.next().data(), QByteArray("DEVICEINFOMATION:0:0:255.255.255.255:-1:2:1:0:offline:"));
}

void TstDiscovery::searcherStillSendsAfterBindFailure()
{
    Peer device;
    QVERIFY(device.bind());
    KcDiscoverySettings settings = loopback(0, device.port());
    // This address belongs to a block reserved for documentation, so binding to it fails on an
    // ordinary machine.
    settings.bindAddress = QHostAddress(QStringLiteral("203.0.113.7")); // not an address of this machine
    // Has to come before the constructor, because a message must be announced before it is
    // printed. The test also fails if the warning never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("searcher could not bind")));
    KcDeviceNotice notice(settings);
    QSignalSpy failed(&notice, &IKcDeviceNotice::failed);
    notice.startNotice(2, QStringLiteral("x"));
    // A socket without a successful bind can still send: the system gives it a source port with
    // the first datagram.
    QCOMPARE(device.next().data(), QByteArray("DEVICEINFOMATION:0:0:255.255.255.255:-1:0:2:0:x:"));
    QVERIFY(failed.wait(WaitMs));
}

void TstDiscovery::responderAnswersForeignRecords()
{
    Peer searcher;
    QVERIFY(searcher.bind());
    KcDeviceListen listen(loopback(0, searcher.port()));
    QVERIFY(listen.localPort() != 0);
    QSignalSpy newDevice(&listen, &IKcDeviceListen::newDevice);
    const QByteArray search("DEVICEINFOMATION:0:0:255.255.255.255:-1:0:1:0:abc:");

    // Without its own record it answers nothing.
    searcher.send(search, listen.localPort());
    QVERIFY(searcher.staysQuiet(IntervalMs * 2));
    // Silence covers the signal as well: a search that gets no answer is not announced either.
    QCOMPARE(newDevice.count(), 0);

    QVERIFY(listen.setDeviceInfo(QStringLiteral("10.0.0.7"), 9000, 2, QStringLiteral("board")));
    // The four arguments of setDeviceInfo() fill ip, port, serviceContent and devInfo; version 0,
    // intField 1, type 0 and spareInt 0 are supplied by the responder.
    const QByteArray own("DEVICEINFOMATION:0:1:10.0.0.7:9000:0:2:0:board:");
    searcher.send(search, listen.localPort());
    const QNetworkDatagram answer = searcher.next();
    QCOMPARE(answer.data(), own);
    QCOMPARE(newDevice.count(), 1);
    QCOMPARE(newDevice.first().first().toString(), QStringLiteral("abc"));

    // Its own record and malformed datagrams get no answer.
    searcher.send(own, listen.localPort());
    searcher.send("DEVICEINFOMATION:0:0:x:", listen.localPort());
    searcher.send(QByteArray(), listen.localPort());
    QVERIFY(searcher.staysQuiet(IntervalMs * 2));
    // The count has not moved, so the three datagrams were dropped before the signal and not
    // merely left unanswered.
    QCOMPARE(newDevice.count(), 1);

    // Any other record does, even one differing in a single field.
    searcher.send("DEVICEINFOMATION:0:1:10.0.0.7:9000:0:2:1:board:", listen.localPort());
    // The datagram differed from the responder's own record in spareInt alone, 1 instead of 0, so
    // the whole record is compared, not just its address or name.
    QCOMPARE(searcher.next().data(), own);
    QCOMPARE(newDevice.count(), 2);

    // Kept before listening stops, so that the last search still goes to the port that used to
    // answer.
    const quint16 port = listen.localPort();
    QVERIFY(listen.stopListen());
    searcher.send(search, port);
    QVERIFY(searcher.staysQuiet(IntervalMs * 2));
    QCOMPARE(newDevice.count(), 2);
}

void TstDiscovery::responderAnswerIsNoSearchResult()
{
    // A responder of this library answers with type 0, which a searcher does not take.
    const quint16 searcherPort = freeUdpPort();
    // Each side must know the other's port when it is built, so the system cannot choose while
    // binding as in the other tests; both numbers are settled beforehand.
    const quint16 responderPort = freeUdpPort();
    QVERIFY(searcherPort && responderPort);
    std::unique_ptr<IKcDeviceListen> listen(KcFindDevice::getDeviceListen(loopback(responderPort, searcherPort)));
    // The ports are crossed: what one side listens on is where the other one sends.
    std::unique_ptr<IKcDeviceNotice> notice(KcFindDevice::getDeviceNotice(loopback(searcherPort, responderPort)));
    QVERIFY(listen->setDeviceInfo(QStringLiteral("10.0.0.8"), 9100, 1, QStringLiteral("phone")));
    QSignalSpy newDevice(listen.get(), &IKcDeviceListen::newDevice);
    QSignalSpy successed(notice.get(), &IKcDeviceNotice::successed);
    QSignalSpy failed(notice.get(), &IKcDeviceNotice::failed);

    notice->startNotice(1, QStringLiteral("classroom"));
    QVERIFY(newDevice.wait(WaitMs));
    QCOMPARE(newDevice.first().first().toString(), QStringLiteral("classroom"));
    // Two failures mean that the rounds went on after the responder had heard the search, which
    // gave its answer time to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 2, WaitMs);
    QCOMPARE(successed.count(), 0);
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TstDiscovery)
#include "tst_discovery.moc"
