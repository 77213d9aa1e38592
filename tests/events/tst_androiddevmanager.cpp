/*
 * Tests the link to a companion device against real sockets on loopback. The test plays the
 * device: a TCP server accepts the manager's connection, the accepted socket writes JSON messages
 * that each end in an ampersand, and a recording handler keeps what the manager dispatches. init
 * builds a fresh server, handler and manager for each test or data row, and connectPeer then makes
 * the link. Discovery is tested the same way, with a UDP socket that answers the manager's search.
 */
#include "kcandroiddevmanager.h"
#include "kctcpsocket.h"
#include "recordingeventhandler.h"

#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

// An upper bound for one wait and not a delay: each wait ends as soon as its condition holds.
constexpr int WaitMs = 10000;

// The sample messages carry no trailing separator, so each test decides where an ampersand goes
// and in which write.
const QByteArray Join = R"({"eventid":"ID_COMMAND_LOCAL_USER_JOIN_ROOM"})";
const QByteArray Leave = R"({"eventid":"ID_USER_LEAVED","property":{"uid":7}})";
const QByteArray Quality = R"({"eventid":"ID_COMMAND_NETWORK_QUALITY","property":{"uid":0,"txQuality":1,"rxQuality":2}})";
// An ordinary literal and not a raw one, because the two bytes of the last letter, C3 AB in UTF-8,
// are written as escapes.
const QByteArray Remote = "{\"eventid\":\"ID_COMMAND_REMOTE_USER_JOIN_ROOM\",\"property\":{\"uid\":9,\"name\":\"Zo\xc3\xab\"}}";

// Text that does not parse, or is no object, gives an empty object, which then differs from the
// expected message in a comparison.
QJsonObject objectOf(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TstAndroidDevManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void framing_data();
    void framing();
    void oversizedMessageDropped();
    void peerGoesAway();
    void sendMessage();
    void disconnectDevice();
    void connectFailureChangesNothing();
    void discoveryFindsDevice();

private:
    // Connects the manager to the test's server as its local device; the accepted end is m_peer.
    void connectPeer();
    // Writes from the device's end and waits until the manager has read the bytes, so that each
    // call is a read of its own.
    void deviceWrites(const QByteArray& bytes);

    // The manager holds a plain pointer to the handler, so the handler has to outlive it. Declared
    // in this order, the members are also destroyed manager first.
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<RecordingEventHandler> m_handler;
    std::unique_ptr<KcAndroidDevManager> m_manager;
    // Owned by m_server, as sockets from nextPendingConnection are its children; never deleted
    // here.
    QTcpSocket* m_peer = nullptr;
    // Bytes the manager's socket has reported on the current link, set against m_written, the
    // bytes sent from the device's end. Equal totals mean nothing is still on its way.
    qint64 m_read = 0;
    qint64 m_written = 0;
};

void TstAndroidDevManager::init()
{
    m_server = std::make_unique<QTcpServer>();
    // Port 0 lets the system pick a free one, so parallel runs do not collide; the manager is told
    // the chosen port below.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_handler = std::make_unique<RecordingEventHandler>();
    m_manager = std::make_unique<KcAndroidDevManager>();
    m_manager->setEventHandler(m_handler.get());
    m_manager->setLocalDeviceAddress(QHostAddress::LocalHost, m_server->serverPort());
    m_read = 0;
    m_written = 0;
    // Connected once per manager, since the manager keeps the same socket object across links. The
    // connection ends with the manager in cleanup.
    connect(m_manager->socket(), &KcTcpSocket::sigMessage, this, [this](const QByteArray& bytes) { m_read += bytes.size(); });
}

void TstAndroidDevManager::cleanup()
{
    // The manager goes first because it still points to the handler and is linked to the server's
    // socket.
    m_manager.reset();
    m_handler.reset();
    // Deleting the server deletes the accepted socket too, so the pointer is cleared before that.
    m_peer = nullptr;
    m_server.reset();
}

// The checks in here return from this helper only. Callers therefore look at currentTestFailed and
// stop themselves, or they would go on with a null m_peer.
void TstAndroidDevManager::connectPeer()
{
    QSignalSpy status(m_manager.get(), &KcAndroidDevManager::sigAndroidDeviceStatusChanged);
    m_manager->connectLocalDevice();
    QVERIFY(m_server->waitForNewConnection(WaitMs));
    m_peer = m_server->nextPendingConnection();
    QVERIFY(m_peer);
    // No event loop has run since connectLocalDevice, so the connection was made and reported
    // inside that call, exactly once.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toBool(), true);
    // The flag follows the link, whichever way it was made.
    QVERIFY(m_manager->isConnected());
    // Needed when a test links a second time: bytes of the old link must not count towards the new
    // one.
    m_read = 0;
    m_written = 0;
}

void TstAndroidDevManager::deviceWrites(const QByteArray& bytes)
{
    // write only puts the bytes in the socket's buffer; waitForBytesWritten pushes them out.
    QCOMPARE(m_peer->write(bytes), qint64(bytes.size()));
    m_written += bytes.size();
    QVERIFY(m_peer->waitForBytesWritten(WaitMs));
    // Runs the event loop, which lets the manager read. Without this wait two writes could merge
    // into one read, and the cases about split messages would not test a split.
    QTRY_COMPARE_WITH_TIMEOUT(m_read, m_written, WaitMs);
}

void TstAndroidDevManager::framing_data()
{
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("two messages in one write") << QByteArrayList{Join + "&" + Leave + "&"} << QByteArrayList{Join, Leave};
    // The first 20 bytes are {"eventid":"ID_COMMA, so the cut falls inside the event id.
    QTest::newRow("one message split across writes")
            << QByteArrayList{Quality.left(20), Quality.mid(20) + "&"} << QByteArrayList{Quality};
    QByteArrayList bytes;
    // Leave is 49 bytes long, so with its separator this makes 50 writes and 50 reads for one
    // message.
    for (char c : Leave + "&")
        bytes.append(QByteArray(1, c));
    QTest::newRow("one byte per write") << bytes << QByteArrayList{Leave};
    // The cut comes right after C3, the first byte of the two-byte letter. Decoding each read on
    // its own would turn both halves into replacement characters, so the bytes have to be joined
    // before they are decoded.
    const int cut = Remote.indexOf("\xc3") + 1;
    QTest::newRow("split inside a UTF-8 character")
            << QByteArrayList{Remote.left(cut), Remote.mid(cut) + "&"} << QByteArrayList{Remote};
    // The three writes hold Join and the first 10 bytes of Leave, the rest of Leave and 5 bytes of
    // Quality, then the rest of Quality. One read can thus both finish a message and start the
    // next.
    QTest::newRow("the end of one and the start of the next")
            << QByteArrayList{Join + "&" + Leave.left(10), Leave.mid(10) + "&" + Quality.left(5), Quality.mid(5) + "&"}
            << QByteArrayList{Join, Leave, Quality};
    // Eight pieces are dropped here, among them an empty one, one of blanks and two well-formed
    // messages whose ids the link does not pass on. Join comes last to show that none of them
    // stops the stream.
    QTest::newRow("pieces that are no device events")
            << QByteArrayList{"not json&[1]&&  &{\"eventid\":\"ID_NO_SUCH\"}&{\"noid\":1}&"
                              "{\"eventid\":\"ID_COMMAND_VIDEO_DEVICE_INFO\"}&{\"eventid\":\"ID_USER_JOINED\"}&"
                              + Join + "&"}
            << QByteArrayList{Join};
    // Qt's parser leaks the first value of a key given twice when it is a non-empty object.
    const QByteArray twice = R"({"eventid":"ID_COMMAND_REMOTE_USER_JOIN_ROOM","property":{"uid":8},"x":1,"property":{"uid":9}})";
    // The message is dropped as a whole, neither uid 8 nor uid 9 is taken from it, and the message
    // after it still arrives.
    QTest::newRow("a key given twice") << QByteArrayList{twice + "&" + Remote + "&"} << QByteArrayList{Remote};
}

void TstAndroidDevManager::framing()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArrayList, expected);
    connectPeer();
    if (QTest::currentTestFailed())
        return;
    for (const QByteArray& bytes : qAsConst(writes)) {
        deviceWrites(bytes);
        if (QTest::currentTestFailed())
            return;
    }
    QList<QJsonObject> objects;
    for (const QByteArray& json : qAsConst(expected))
        objects.append(objectOf(json));
    // Comparing the full lists catches missing, extra and reordered messages at once. There is no
    // wait before it, so a message has to be dispatched by the time its last bytes are counted as
    // read.
    QCOMPARE(m_handler->dispatched(), objects);
}

void TstAndroidDevManager::oversizedMessageDropped()
{
    connectPeer();
    if (QTest::currentTestFailed())
        return;
    // Also a check: the test fails if this warning does not come. It is set up before the writes
    // because the drop happens while they are read.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^dropped \\d+ bytes from the companion device")));

    // An end that never comes within the bound: that message goes, the next one is taken.
    deviceWrites(R"({"eventid":"ID_USER_LEAVED","pad":")");
    const QByteArray chunk(64 * 1024, 'x');
    // 17 chunks of 65536 bytes make 1114112 bytes, one chunk more than 1 MiB, all inside one
    // unfinished JSON string.
    for (int i = 0; i < 17; ++i) {
        deviceWrites(chunk);
        if (QTest::currentTestFailed())
            return;
    }
    // Closes the string, the object and the oversized message, then sends a good one. The missing
    // ID_USER_LEAVED in the result shows that no part of the large message was dispatched.
    deviceWrites("\"}&" + Join + "&");
    QCOMPARE(m_handler->eventIds(), QStringList{"ID_COMMAND_LOCAL_USER_JOIN_ROOM"});
}

void TstAndroidDevManager::peerGoesAway()
{
    connectPeer();
    if (QTest::currentTestFailed())
        return;
    // Created after the link is up, so its count covers the loss alone and not the report of the
    // connection.
    QSignalSpy status(m_manager.get(), &KcAndroidDevManager::sigAndroidDeviceStatusChanged);

    // The device starts a message and is gone before its end.
    deviceWrites(R"({"eventid":"ID_USER_LEAVED")");
    m_peer->abort();
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isConnected(), WaitMs);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toBool(), false);
    // Nothing to send to now; the message is dropped.
    m_manager->sendMessage(objectOf(Join));
    QVERIFY(!m_manager->isConnected());

    // A new link starts clean: the old link's half message is not completed by the new one's bytes.
    connectPeer();
    if (QTest::currentTestFailed())
        return;
    // Joined to the old link's fragment, these bytes would form exactly the Leave message, and
    // ID_USER_LEAVED would be dispatched before Join. On a clean link they are a broken piece of
    // their own and are dropped.
    deviceWrites(R"(,"property":{"uid":7}}&)" + Join + "&");
    QCOMPARE(m_handler->eventIds(), QStringList{"ID_COMMAND_LOCAL_USER_JOIN_ROOM"});

    // A search round without answer does not take down a link that stands.
    m_manager->onAndroidDeviceLost();
    QVERIFY(m_manager->isConnected());
}

void TstAndroidDevManager::sendMessage()
{
    connectPeer();
    if (QTest::currentTestFailed())
        return;
    // The ampersand in the channel value is also the separator on the wire, so it must not be sent
    // as a raw byte inside a message.
    const QJsonObject join{{"eventid", "ID_COMMAND_JOIN_ROOM"},
                           {"property", QJsonObject{{"channel", "a&b"}, {"uid", 7}, {"info", "Zo\u00eb"}}}};
    const QJsonObject exit{{"eventid", "ID_COMMAND_EXIT_ROOM"}};
    m_manager->sendMessage(join);
    m_manager->sendMessage(exit);

    QByteArray received;
    // TCP may deliver the two messages in any number of pieces, so the bytes are collected until
    // both separators are in. The wait also runs the event loop that sends them.
    QVERIFY(QTest::qWaitFor(
            [&] {
                received += m_peer->readAll();
                return received.count('&') >= 2;
            },
            WaitMs));
    QVERIFY(received.endsWith('&'));
    QVERIFY(!received.contains('\n'));
    const QList<QByteArray> pieces = received.split('&');
    // Two messages and the empty rest after the last separator. A raw ampersand from "a&b" would
    // give a fourth piece.
    QCOMPARE(pieces.size(), 3);
    // Parsing has to bring back both the ampersand and the non-ASCII letter unchanged.
    QCOMPARE(objectOf(pieces.at(0)), join);
    QCOMPARE(objectOf(pieces.at(1)), exit);
}

void TstAndroidDevManager::disconnectDevice()
{
    connectPeer();
    if (QTest::currentTestFailed())
        return;
    m_manager->disconnectDevice();
    QVERIFY(!m_manager->isConnected());
    // The manager's end is closed when disconnectDevice returns, while the device's end learns of
    // it only through the event loop and is waited for.
    QCOMPARE(m_manager->socket()->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE_WITH_TIMEOUT(m_peer->state(), QAbstractSocket::UnconnectedState, WaitMs);
}

void TstAndroidDevManager::connectFailureChangesNothing()
{
    // A port nobody listens on.
    quint16 closedPort = 0;
    {
        // Listening first yields a real port number; the server closes at the end of this block,
        // and a connection to that port is then refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    m_manager->setLocalDeviceAddress(QHostAddress::LocalHost, closedPort);
    QSignalSpy status(m_manager.get(), &KcAndroidDevManager::sigAndroidDeviceStatusChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not connect to the companion device")));
    m_manager->connectLocalDevice();
    // A failed attempt reports nothing, not even false, because the status did not change.
    QCOMPARE(status.count(), 0);
    QVERIFY(!m_manager->isConnected());
}

void TstAndroidDevManager::discoveryFindsDevice()
{
    // The device's discovery end, on loopback.
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress(QHostAddress::LocalHost), 0));
    KcDiscoverySettings settings;
    settings.bindAddress = QHostAddress::LocalHost;
    // With port 0 the manager's UDP port is not known in advance, so the answers below go to the
    // sender port of the search datagram.
    settings.listenPort = 0;
    settings.sendPort = device.localPort();
    settings.broadcastAddresses = {QHostAddress::LocalHost};
    // A short round, so that rounds without an answer are reported soon.
    settings.noticeIntervalMs = 150;
    m_manager->setDiscoverySettings(settings);
    QSignalSpy status(m_manager.get(), &KcAndroidDevManager::sigAndroidDeviceStatusChanged);

    m_manager->startDiscovery();
    m_manager->startDiscovery(); // only the first call searches
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingDatagrams(), WaitMs);
    const QNetworkDatagram search = device.receiveDatagram();
    QVERIFY(search.data().startsWith("DEVICEINFOMATION:"));
    QVERIFY(search.data().contains("ID_MODULE_FINDDEVICE"));
    QVERIFY(search.data().contains("ID_APP_3399"));
    // Rounds without answer report "no device".
    QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), WaitMs);
    QCOMPARE(status.last().first().toBool(), false);

    // An answer naming a host instead of an address is not followed; a literal address is.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ignored a device answer")));
    const QByteArray port = QByteArray::number(m_server->serverPort());
    // The fourth field is the address and the fifth the port. Names under .invalid never resolve,
    // and the warning expected above shows that this answer was seen and refused and not lost.
    device.writeDatagram("DEVICEINFOMATION:0:1:device.invalid:" + port + ":1:1:0:tablet:", QHostAddress::LocalHost,
                         search.senderPort());
    device.writeDatagram("DEVICEINFOMATION:0:1:127.0.0.1:" + port + ":1:1:0:tablet:", QHostAddress::LocalHost,
                         search.senderPort());
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->isConnected(), WaitMs);
    QCOMPARE(status.last().first().toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(m_server->hasPendingConnections(), WaitMs);
    m_peer = m_server->nextPendingConnection();
    QVERIFY(m_peer);

    // The link carries the device's events.
    m_read = 0;
    m_written = 0;
    deviceWrites(Join + "&");
    QCOMPARE(m_handler->eventIds(), QStringList{"ID_COMMAND_LOCAL_USER_JOIN_ROOM"});
    // Two search calls and two answers led to one connection.
    QCOMPARE(m_server->hasPendingConnections(), false);
}

// No window or screen is used, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TstAndroidDevManager)
#include "tst_androiddevmanager.moc"
