/*
 * Tests how RawTouchInfoMgr lists HID devices, keeps an enabled list and runs a background reader
 * that passes touch reports to a sink. Its input and property sources come from TouchPortLayers,
 * so a test installs both there before it builds a reader. One group uses in-memory fakes, where
 * registrations and runs can be inspected. The hidraw group uses the real Linux implementations
 * over a sysfs tree made for the test, with socket pairs in place of device nodes where reports
 * are needed. The usual order is enable, start, wait for a run or a batch, check, stop.
 */
#include "kcfakedeviceproperties.h"
#include "kcfakerawinput.h"
#include "kchidrawinput.h"
#include "kcsysfsdeviceproperties.h"
#include "kcsysfsfixture.h"
#include "rawtouchinfomgr.h"
#include "recordingtouchsink.h"
#include "touchclock.h"
#include "touchportlayers.h"
#include "touchwidestring.h"

#include <QMutex>
#include <QtTest>

#include <memory>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limit in milliseconds for each wait on work done by the reader's loop. It is reached only when
// something fails, so a generous value does not slow a passing run.
constexpr int WaitMs = 5000;
using UsagePair = IKcRawInputLoop::UsagePair;

// The path and the instance id name the same device in two spellings. The path has '#' separators,
// lower-case digits and a closing class guid, the instance id has backslashes and capitals. Both
// the fake and the sysfs tests compare against these texts, so a change here must also suit the
// device name 0003:1A2B:00C4.0001.
const QString TouchPath = QStringLiteral("\\\\?\\HID#VID_1A2B&PID_00C4#0003&1a2b&00c4&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}");
const QString TouchInstance = QStringLiteral("HID\\VID_1A2B&PID_00C4\\0003&1A2B&00C4&0001");
const QString TouchHardwareId = QStringLiteral("HID\\VID_1A2B&PID_00C4&REV_0100");
const QString MouseHardwareId = QStringLiteral("HID\\VID_046D&PID_C077&REV_7200");
// Usage page first, usage second. The pair shows up in the formatted text as UP_000D&U_0004, and
// it is the unit in which input is registered.
const UsagePair TouchUsage(0x0D, 0x04);
const UsagePair MouseUsage(0x01, 0x02);

// A report: a report id, then contacts with the given numbers, then a zero contact.
QByteArray report(const QList<int>& contacts)
{
    // The length is 1 + 10 * n + 10 bytes, so report({1, 2}) has 31. Each contact is state 1, its
    // number and eight filler bytes. A number has to fit in one byte.
    QByteArray bytes(1, '\x01');
    for (int contact : contacts)
        bytes += QByteArray::fromHex("01") + char(contact) + QByteArray(8, '\x22');
    // The zero contact has state 0, which ends the contact list.
    return bytes + QByteArray(10, '\0');
}

// Gives one row per device in the form path|format|hardware id|instance id|description. The list
// is taken by non-const reference because the strings of each entry are released on the way, so it
// can be described only once.
QStringList describeList(QList<tagDeviceId>& devices)
{
    QStringList rows;
    for (tagDeviceId& entry : devices) {
        tagHidDeviceInfo& info = entry.hidInfo;
        rows << QStringList{QString::fromStdWString(info.ToString()), QString::fromStdWString(info.Format()),
                            TouchWideString::toQString(info.hardwareId), TouchWideString::toQString(info.instanceId),
                            TouchWideString::toQString(info.description)}
                    .join(QLatin1Char('|'));
        // Comes last, since the row above has to copy the strings before they are freed.
        info.Release();
    }
    return rows;
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and for a data-driven test
// around each row. Counters in the fakes therefore start afresh each time.
class TstRawTouchInfoMgr : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deviceList();
    void enabling_data();
    void enabling();
    void enabledListRegisteredAtStart();
    void disableWhileReadingUnregisters();
    void noEnabledDeviceRunsUntilStopped();
    void reportsReachSink();
    void stopRightAfterStart();
    void destroyedWhileReading();

    void hidrawDeviceList();
    void hidrawReportsReachSink();
    void hidrawDisableClosesNode();

private:
    // Owned here, while TouchPortLayers is given plain pointers. They live past the end of a test
    // function, so a reader local to the test is destroyed before its input source.
    std::unique_ptr<KcFakeRawInput> m_input;
    std::unique_ptr<KcFakeDeviceProperties> m_properties;
};

void TstRawTouchInfoMgr::init()
{
    m_input = std::make_unique<KcFakeRawInput>();
    m_properties = std::make_unique<KcFakeDeviceProperties>();
    KcRawHidDevice touch{TouchPath, 0x1A2B, 0xC4, 0x100, TouchUsage.first, TouchUsage.second};
    KcRawHidDevice mouse{QStringLiteral("\\\\?\\HID#VID_046D&PID_C077#0003&046d&c077&0002#{guid}"), 0x046D, 0xC077, 0x7200,
                         MouseUsage.first, MouseUsage.second};
    // Has no property record below, so its hardware id, instance id and description come out empty
    // and its row in deviceList ends in "|||".
    KcRawHidDevice unnamed{QStringLiteral("\\\\?\\HID#VID_0001&PID_0002#x#{guid}"), 0x1, 0x2, 0x3, 0xFF00, 0x1};
    m_input->setDevices({touch, mouse, unnamed});
    KcDevicePropertyRecord touchProps{QStringLiteral("/devices/t"), TouchHardwareId, QStringLiteral("Touch panel"), TouchInstance, 0};
    KcDevicePropertyRecord mouseProps{QStringLiteral("/devices/m"), MouseHardwareId, QStringLiteral("Mouse"),
                                      QStringLiteral("HID\\VID_046D&PID_C077\\0003&046D&C077&0002"), 0};
    // The records are in the opposite order to the input devices. Matching by position would give
    // the touch panel the mouse's properties, so the lookup has to go by identity.
    m_properties->setDevices({}, {mouseProps, touchProps});
    TouchPortLayers::setRawInput(m_input.get());
    TouchPortLayers::setDeviceProperties(m_properties.get());
}

void TstRawTouchInfoMgr::cleanup()
{
    // The hidraw tests point the layers at their own local objects, which are gone by now.
    // Resetting both pointers keeps them from reaching the next test.
    TouchPortLayers::setRawInput(nullptr);
    TouchPortLayers::setDeviceProperties(nullptr);
}

void TstRawTouchInfoMgr::deviceList()
{
    RawTouchInfoMgr reader;
    QList<tagDeviceId> devices;
    QVERIFY(reader.GetDeviceList(devices));
    // The rows keep the order given to setDevices, and a device without properties is still
    // listed.
    QCOMPARE(describeList(devices),
             (QStringList{TouchPath + "|VID_1A2B&PID_00C4&VERSIONID_0100&UP_000D&U_0004|" + TouchHardwareId + "|" + TouchInstance + "|Touch panel",
                          "\\\\?\\HID#VID_046D&PID_C077#0003&046d&c077&0002#{guid}|VID_046D&PID_C077&VERSIONID_7200&UP_0001&U_0002|"
                              + MouseHardwareId + "|HID\\VID_046D&PID_C077\\0003&046D&C077&0002|Mouse",
                          "\\\\?\\HID#VID_0001&PID_0002#x#{guid}|VID_0001&PID_0002&VERSIONID_0003&UP_FF00&U_0001|||"}));
    // One enumerator query serves all three devices; a lookup per device would add entries here.
    QCOMPARE(m_properties->askedEnumerators(), QStringList{QStringLiteral("HID")});
}

void TstRawTouchInfoMgr::enabling_data()
{
    QTest::addColumn<QStringList>("steps"); // "+id" enables, "-id" disables, "#n" by device id
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<int>("listFetches");

    // Each step with a non-empty hardware id costs one list fetch, whatever its result, so four
    // steps give 4. The second enable succeeds without adding a second entry, which is why the
    // second disable already fails.
    QTest::newRow("enable twice, disable, disable again")
        << QStringList{"+" + TouchHardwareId, "+" + TouchHardwareId, "-" + TouchHardwareId, "-" + TouchHardwareId}
        << QList<bool>{true, true, true, false} << 4;
    QTest::newRow("disable never enabled") << QStringList{"-" + MouseHardwareId} << QList<bool>{false} << 1;
    QTest::newRow("unknown hardware id") << QStringList{"+HID\\VID_9999&PID_9999&REV_0001"} << QList<bool>{false} << 1;
    QTest::newRow("empty hardware id, no list fetch") << QStringList{"+", "-"} << QList<bool>{false, false} << 0;
    // Enabling by number is refused for both ids, and without looking at the device list.
    QTest::newRow("by device id") << QStringList{"#1", "#0"} << QList<bool>{false, false} << 0;
}

void TstRawTouchInfoMgr::enabling()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, results);
    QFETCH(int, listFetches);
    RawTouchInfoMgr reader;
    QList<bool> got;
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1Char('#')))
            got << reader.SetDeviceEnabled(step.mid(1).toULong(), true);
        else
            got << reader.SetDeviceEnabled(step.mid(1), step.startsWith(QLatin1Char('+')));
    }
    QCOMPARE(got, results);
    QCOMPARE(m_input->listCalls(), listFetches);
}

// Enabling before the start only fills the list. Starting then registers it in one call, in the
// order of enabling, with the twice-enabled touch panel appearing once.
void TstRawTouchInfoMgr::enabledListRegisteredAtStart()
{
    RawTouchInfoMgr reader;
    QVERIFY(reader.SetDeviceEnabled(MouseHardwareId, true));
    QVERIFY(reader.SetDeviceEnabled(TouchHardwareId, true));
    QVERIFY(reader.SetDeviceEnabled(TouchHardwareId, true));
    reader.StartTraceReader();
    // The registrations are read straight after this wait, so the reader has to register before it
    // enters the loop.
    QVERIFY(m_input->waitForRuns(1, WaitMs));
    const auto registrations = m_input->registrations();
    QCOMPARE(registrations.size(), 1);
    QCOMPARE(registrations.first().pairs, (QVector<UsagePair>{MouseUsage, TouchUsage}));
    QVERIFY(registrations.first().on);
    QVERIFY(reader.StopTraceReader());
}

void TstRawTouchInfoMgr::disableWhileReadingUnregisters()
{
    RawTouchInfoMgr reader;
    QVERIFY(reader.SetDeviceEnabled(TouchHardwareId, true));
    reader.StartTraceReader();
    QVERIFY(m_input->waitForRuns(1, WaitMs));
    QVERIFY(reader.SetDeviceEnabled(TouchHardwareId, false));
    const auto registrations = m_input->registrations();
    // One registration comes from the start and one from the disable. The second is expected as
    // soon as SetDeviceEnabled returns, and it names only the pair being removed.
    QCOMPARE(registrations.size(), 2);
    QCOMPARE(registrations.last().pairs, QVector<UsagePair>{TouchUsage});
    QVERIFY(!registrations.last().on);
    QVERIFY(reader.StopTraceReader());

    // The next run registers the list as it is then: empty.
    reader.StartTraceReader();
    // The fake counts runs over its whole life, so the second start is run 2.
    QVERIFY(m_input->waitForRuns(2, WaitMs));
    QVERIFY(m_input->registrations().last().pairs.isEmpty());
    QVERIFY(reader.StopTraceReader());
}

// Registering an empty list fails, yet the loop must still run until it is stopped.
// StopTraceReader returns true only when there was a reader to stop, so the calls before the start
// and after the stop give false.
void TstRawTouchInfoMgr::noEnabledDeviceRunsUntilStopped()
{
    RawTouchInfoMgr reader;
    QCOMPARE(reader.StopTraceReader(), false);
    reader.StartTraceReader();
    QVERIFY(m_input->waitForRuns(1, WaitMs));
    QCOMPARE(m_input->registrations().size(), 1);
    QCOMPARE(m_input->registrations().first().result, false);
    QVERIFY(m_input->isRunning());
    QVERIFY(reader.StopTraceReader());
    // Checked without a wait: the loop has to be over by the time StopTraceReader returns.
    QVERIFY(!m_input->isRunning());
    QCOMPARE(reader.StopTraceReader(), false);
}

void TstRawTouchInfoMgr::reportsReachSink()
{
    RecordingTouchSink sink;
    RawTouchInfoMgr reader;
    QCOMPARE(reader.RegisterNotify(&sink), 0);
    reader.StartTraceReader();
    QVERIFY(m_input->waitForRuns(1, WaitMs));
    // Taken before delivery, with its counterpart taken after the batch arrives, so the contacts'
    // time stamps must lie between the two.
    const quint32 before = TouchClock::systemMilliseconds();
    const QByteArray one = report({1, 2});
    // Two reports of 31 bytes in one packet. Their four contacts reach the sink as a single batch,
    // in packet order.
    m_input->deliver(one + report({3, 4}), 2, one.size());
    QVERIFY(sink.waitForBatches(1, WaitMs));
    const quint32 after = TouchClock::systemMilliseconds();
    QCOMPARE(sink.batches().first(), (QStringList{"1:1:1", "1:1:2", "1:1:3", "1:1:4"}));
    for (quint32 time : sink.times())
        QVERIFY2(time >= before && time <= after, qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(time).arg(before).arg(after)));

    // A report without contacts still reaches the sink, as an empty batch.
    m_input->deliver(QByteArray(1, '\x01') + QByteArray(20, '\0'), 1, 21);
    QVERIFY(sink.waitForBatches(2, WaitMs));
    QVERIFY(sink.batches().at(1).isEmpty());

    QCOMPARE(reader.UnregisterNotify(&sink), 0);
    // Sent while no sink is registered, so contact 5 must not show up in the old sink.
    m_input->deliver(report({5}), 1, report({5}).size());
    RecordingTouchSink later;
    reader.RegisterNotify(&later);
    m_input->deliver(report({6}), 1, report({6}).size());
    QVERIFY(later.waitForBatches(1, WaitMs));
    // Read only after the following report has arrived, not right after contact 5 was sent, when a
    // stray batch could still be on its way. The 2 are the batches from before the unregistering.
    QCOMPARE(sink.batches().size(), 2);
    // The sink named later is still registered and goes out of scope before the reader, so the
    // loop is ended while both exist.
    QVERIFY(reader.StopTraceReader());
}

// There is no wait between start and stop, so the stop may come before the loop is running. It
// must still succeed, and the same reader must be able to start again. The round number is shown
// on failure.
void TstRawTouchInfoMgr::stopRightAfterStart()
{
    RawTouchInfoMgr reader;
    for (int i = 0; i < 20; ++i) {
        reader.StartTraceReader();
        QVERIFY2(reader.StopTraceReader(), qPrintable(QString::number(i)));
    }
}

void TstRawTouchInfoMgr::destroyedWhileReading()
{
    {
        // The inner scope destroys the reader while its loop runs. The destructor has to end the
        // loop itself, as nobody calls StopTraceReader.
        RawTouchInfoMgr reader;
        reader.StartTraceReader();
        QVERIFY(m_input->waitForRuns(1, WaitMs));
    }
    QVERIFY(!m_input->isRunning());
}

void TstRawTouchInfoMgr::hidrawDeviceList()
{
    KcSysfsFixture tree;
    QVERIFY(tree.isValid());
    // The parts of this name return in the device path as 0003&1a2b&00c4&0001, and the product
    // name becomes the description.
    tree.addHidDevice(QStringLiteral("0003:1A2B:00C4.0001"), 0x1A2B, 0xC4, 0x0100, QStringLiteral("Varon Touch 21"),
                      KcSysfsFixture::touchScreenDescriptor(), 0);
    tree.addHidDevice(QStringLiteral("0003:046D:C077.0002"), 0x046D, 0xC077, 0x7200, QStringLiteral("Logitech Mouse"),
                      QByteArray::fromHex("05010902a101"), 1);
    KcHidrawInput input(tree.sysRoot(), tree.devRoot());
    KcSysfsDeviceProperties properties(tree.sysRoot());
    // Replaces the fakes that init installed. Both objects are declared before the reader, so they
    // outlive it.
    TouchPortLayers::setRawInput(&input);
    TouchPortLayers::setDeviceProperties(&properties);

    RawTouchInfoMgr reader;
    QList<tagDeviceId> devices;
    QVERIFY(reader.GetDeviceList(devices));
    QCOMPARE(describeList(devices),
             (QStringList{TouchPath + "|VID_1A2B&PID_00C4&VERSIONID_0100&UP_000D&U_0004|" + TouchHardwareId + "|" + TouchInstance
                              + "|Varon Touch 21",
                          "\\\\?\\HID#VID_046D&PID_C077#0003&046d&c077&0002#{4d1e55b2-f16f-11cf-88cb-001111000030}"
                          "|VID_046D&PID_C077&VERSIONID_7200&UP_0001&U_0002|"
                              + MouseHardwareId + "|HID\\VID_046D&PID_C077\\0003&046D&C077&0002|Logitech Mouse"}));
}

namespace {

// The socket ends that stand in for hidraw nodes: the loop gets one end, the test writes the other.
struct NodeSockets
{
    // Guards opened and loopEnds, which the reader's loop changes through open while the test may
    // be looking at them. The test fills the maps before the start, so add takes no lock.
    QMutex mutex;
    QStringList opened;
    // Ends not yet handed out. Once open has given one away the loop owns it and has to close it.
    QMap<QString, int> loopEnds;
    QMap<QString, int> testEnds;

    bool add(const QString& node)
    {
        int pair[2];
        // SOCK_SEQPACKET keeps message borders, so one send is read as one report, as with a
        // hidraw node.
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        loopEnds.insert(node, pair[0]);
        testEnds.insert(node, pair[1]);
        return true;
    }
    int open(const QString& node)
    {
        QMutexLocker lock(&mutex);
        opened << node;
        // take removes the entry, so the destructor will not close a descriptor the loop already
        // owns. An unknown node, or one opened before, gives -1 like a failed open.
        return loopEnds.contains(node) ? loopEnds.take(node) : -1;
    }
    ~NodeSockets()
    {
        for (int fd : qAsConst(loopEnds))
            ::close(fd);
        for (int fd : qAsConst(testEnds))
            ::close(fd);
    }
};

bool peerClosed(int fd)
{
    // Poll reports POLLHUP without being asked for it. The zero timeout makes this a look at the
    // present state, and unread data alone does not count as closed.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

} // namespace

void TstRawTouchInfoMgr::hidrawReportsReachSink()
{
    KcSysfsFixture tree;
    const QString touchNode = tree.addHidDevice(QStringLiteral("0003:1A2B:00C4.0001"), 0x1A2B, 0xC4, 0x0100,
                                                QStringLiteral("Varon Touch 21"), KcSysfsFixture::touchScreenDescriptor(), 0);
    // Same vendor, product and revision as the first panel, hence the same hardware id, but a
    // different instance.
    const QString secondTouchNode = tree.addHidDevice(QStringLiteral("0003:1A2B:00C4.0003"), 0x1A2B, 0xC4, 0x0100,
                                                      QStringLiteral("Varon Touch 21"), KcSysfsFixture::touchScreenDescriptor(), 2);
    const QString mouseNode = tree.addHidDevice(QStringLiteral("0003:046D:C077.0002"), 0x046D, 0xC077, 0x7200,
                                                QStringLiteral("Logitech Mouse"), QByteArray::fromHex("05010902a101"), 1);
    NodeSockets sockets;
    QVERIFY(sockets.add(touchNode) && sockets.add(secondTouchNode) && sockets.add(mouseNode));
    KcHidrawInput input(tree.sysRoot(), tree.devRoot());
    // The opener holds a reference to sockets, which is declared before input and so outlives it.
    input.setNodeOpener([&](const QString& node) { return sockets.open(node); });
    KcSysfsDeviceProperties properties(tree.sysRoot());
    TouchPortLayers::setRawInput(&input);
    TouchPortLayers::setDeviceProperties(&properties);

    RecordingTouchSink sink;
    RawTouchInfoMgr reader;
    reader.RegisterNotify(&sink);
    QVERIFY(reader.SetDeviceEnabled(TouchHardwareId, true));
    reader.StartTraceReader();
    const QByteArray touch = report({1, 2});
    const int touchEnd = sockets.testEnds.value(touchNode);
    // No wait for the loop is needed, since the socket holds the message until the node is read.
    // MSG_NOSIGNAL turns a closed peer into a failed comparison instead of a SIGPIPE that would
    // kill the test.
    QCOMPARE(::send(touchEnd, touch.constData(), touch.size(), MSG_NOSIGNAL), ssize_t(touch.size()));
    QCOMPARE(::send(touchEnd, report({3}).constData(), report({3}).size(), MSG_NOSIGNAL), ssize_t(report({3}).size()));
    // The usage pair delivers every present device with it, as raw input does.
    const int secondEnd = sockets.testEnds.value(secondTouchNode);
    QCOMPARE(::send(secondEnd, report({7}).constData(), report({7}).size(), MSG_NOSIGNAL), ssize_t(report({7}).size()));
    QVERIFY(sink.waitForBatches(3, WaitMs));
    QStringList all;
    for (const QStringList& batch : sink.batches())
        all << batch.join(QLatin1Char(','));
    // Reports from one node stay in order, but the order between two nodes is open. Sorting makes
    // the comparison independent of it.
    all.sort();
    QCOMPARE(all, (QStringList{"1:1:1,1:1:2", "1:1:3", "1:1:7"}));
    {
        QMutexLocker lock(&sockets.mutex);
        QVERIFY(!sockets.opened.contains(mouseNode));
    }
    QVERIFY(reader.StopTraceReader());
    // Checked once without retrying, so the loop's descriptors must be closed before
    // StopTraceReader returns.
    QVERIFY(peerClosed(touchEnd));
}

void TstRawTouchInfoMgr::hidrawDisableClosesNode()
{
    KcSysfsFixture tree;
    const QString touchNode = tree.addHidDevice(QStringLiteral("0003:1A2B:00C4.0001"), 0x1A2B, 0xC4, 0x0100,
                                                QStringLiteral("Varon Touch 21"), KcSysfsFixture::touchScreenDescriptor(), 0);
    NodeSockets sockets;
    QVERIFY(sockets.add(touchNode));
    KcHidrawInput input(tree.sysRoot(), tree.devRoot());
    input.setNodeOpener([&](const QString& node) { return sockets.open(node); });
    KcSysfsDeviceProperties properties(tree.sysRoot());
    TouchPortLayers::setRawInput(&input);
    TouchPortLayers::setDeviceProperties(&properties);

    RecordingTouchSink sink;
    RawTouchInfoMgr reader;
    reader.RegisterNotify(&sink);
    QVERIFY(reader.SetDeviceEnabled(TouchHardwareId, true));
    reader.StartTraceReader();
    const int touchEnd = sockets.testEnds.value(touchNode);
    QCOMPARE(::send(touchEnd, report({1}).constData(), report({1}).size(), MSG_NOSIGNAL), ssize_t(report({1}).size()));
    // The batch proves that the node is open. Disabling earlier could leave the loop's end
    // unopened in sockets, and the hang-up awaited below would never come.
    QVERIFY(sink.waitForBatches(1, WaitMs));
    QVERIFY(reader.SetDeviceEnabled(TouchHardwareId, false));
    // Retried, because the running loop may close the node some time after the disable call
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(peerClosed(touchEnd), WaitMs);
    QVERIFY(reader.StopTraceReader());
}

// Provides a QCoreApplication without needing a display. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstRawTouchInfoMgr)
#include "tst_rawtouchinfomgr.moc"
