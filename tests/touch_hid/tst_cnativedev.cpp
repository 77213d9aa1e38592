/*
 * Tests CNativeDev against a fake filter driver and fake device properties, which are installed
 * through TouchPortLayers before a reader is made. The control and list tests compare the bytes
 * sent to the driver, or the entries decoded from its answers, with expected text. The trace tests
 * step the reader's thread: wait until a read is pending, release a trace, then wait for the sink
 * or for the next pending read.
 */
#include "cnativedev.h"
#include "kcfakedeviceproperties.h"
#include "kcfakefilterdriver.h"
#include "kcsysfsdeviceproperties.h"
#include "kcsysfsfixture.h"
#include "recordingtouchsink.h"
#include "touchportlayers.h"
#include "touchwidestring.h"

#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

constexpr quint32 ReadTrace = 0x0F596006;
constexpr quint32 StartTracing = 0x0F596008;
constexpr quint32 StopTracing = 0x0F59600C;
constexpr quint32 SetEnabled = 0x0F59A014;
constexpr quint32 DeviceList = 0x0F596018;
// Upper limit for each wait on the reader's thread; a wait ends as soon as its condition holds.
constexpr int WaitMs = 5000;

const QString TouchPdo = QStringLiteral("/devices/pci0000:00/usb1/1-1");
const QString TouchHardwareId = QStringLiteral("USB\\VID_1A2B&PID_00C4&REV_0100");

QByteArray deviceRecord(quint32 id, quint8 enabled, const QString& name)
{
    // Packed without padding: the id in bytes 0 to 3, the enabled flag in byte 4 and the name's
    // length in bytes 5 to 12.
    uchar header[13] = {};
    qToLittleEndian<quint32>(id, header);
    header[4] = enabled;
    // The length counts bytes, not characters: TouchPdo has 28 characters, so 56 is stored and the
    // whole record takes 13 + 56 = 69 bytes.
    qToLittleEndian<quint64>(quint64(name.size()) * 2, header + 5);
    QByteArray record(reinterpret_cast<const char*>(header), sizeof header);
    // Each UTF-16 unit goes out low byte first, with no terminator.
    for (QChar c : name)
        record += QByteArray(1, char(c.unicode() & 0xFF)) + char(c.unicode() >> 8);
    return record;
}

// One trace record holding touch data with the given contact numbers.
QByteArray traceWithContacts(const QList<int>& contacts)
{
    // One leading byte, then ten bytes for each contact with its number in the second: two
    // contacts make 21 bytes.
    QByteArray data(1, '\x01');
    for (int contact : contacts)
        data += QByteArray::fromHex("01") + char(contact) + QByteArray(8, '\x11');
    uchar header[40] = {};
    // The data length stands at offset 32 of the 40-byte header; the other header bytes stay zero.
    qToLittleEndian<quint64>(quint64(data.size()), header + 32);
    return QByteArray(reinterpret_cast<const char*>(header), sizeof header) + data;
}

// Gives one "code:input" text for each control, both parts in lower-case hex, so that a failed
// comparison shows the bytes. row() builds the expected text in the same form.
QStringList describeControls(const QVector<KcFakeFilterDriver::Control>& controls)
{
    QStringList rows;
    for (const auto& control : controls)
        rows << QStringLiteral("%1:%2").arg(control.code, 8, 16, QLatin1Char('0')).arg(QString::fromLatin1(control.input.toHex()));
    return rows;
}

QString row(quint32 code, const char* inputHex = "")
{
    return QStringLiteral("%1:%2").arg(code, 8, 16, QLatin1Char('0')).arg(QLatin1String(inputHex));
}

} // namespace

class TstCNativeDev : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void deviceList_data();
    void deviceList();
    void deviceListOverSysfs();
    void stopWhileIdle();
    void batchesReachSinkUntilUnregistered();
    void stopDuringPendingRead();
    void withoutSinkDataIsDropped();

private:
    // Owned here, while TouchPortLayers is handed raw pointers; init() therefore sets them anew
    // for each test and cleanup() withdraws them.
    std::unique_ptr<KcFakeFilterDriver> m_driver;
    std::unique_ptr<KcFakeDeviceProperties> m_properties;
};

void TstCNativeDev::init()
{
    m_driver = std::make_unique<KcFakeFilterDriver>();
    m_properties = std::make_unique<KcFakeDeviceProperties>();
    KcDevicePropertyRecord touch;
    touch.pdoName = TouchPdo;
    touch.hardwareId = TouchHardwareId;
    touch.description = QStringLiteral("Touch panel");
    touch.instanceId = QStringLiteral("USB\\VID_1A2B&PID_00C4\\SN0001");
    touch.deviceType = 0x22;
    KcDevicePropertyRecord other = touch;
    other.pdoName = QStringLiteral("/devices/pci0000:00/usb1/1-2");
    other.hardwareId = QStringLiteral("USB\\VID_0001&PID_0002&REV_0001");
    // The touch panel comes second, so a lookup that simply took the first device would fail the
    // tests.
    m_properties->setDevices({other, touch}, {});
    // Only id 9 carries the touch panel's name, so a lookup by hardware id has to arrive at 9; id
    // 4 belongs to a device the properties don't know.
    m_driver->setAnswer(DeviceList, deviceRecord(4, 0, QStringLiteral("/devices/elsewhere")) + deviceRecord(9, 1, TouchPdo));
    // An empty answer still lets the control succeed; a control with no answer set fails, as the
    // "control fails" row of deviceList relies on.
    m_driver->setAnswer(StartTracing, QByteArray());
    m_driver->setAnswer(StopTracing, QByteArray());
    m_driver->setAnswer(SetEnabled, QByteArray());
    TouchPortLayers::setFilterDriver(m_driver.get());
    TouchPortLayers::setDeviceProperties(m_properties.get());
}

void TstCNativeDev::cleanup()
{
    TouchPortLayers::setFilterDriver(nullptr);
    TouchPortLayers::setDeviceProperties(nullptr);
}

void TstCNativeDev::controls_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("expected");

    // The input is the id in four bytes, low byte first, then the flag: 7 and on give "07000000"
    // and "01".
    QTest::newRow("enable by id") << "id 7 on" << true << QStringList{row(SetEnabled, "0700000001")};
    // 16909060 is 0x01020304, four different bytes, so a wrong byte order would show.
    QTest::newRow("disable by id") << "id 16909060 off" << true << QStringList{row(SetEnabled, "0403020100")};
    QTest::newRow("enable by hardware id")
        << "hw on" << true << QStringList{row(DeviceList), row(SetEnabled, "0900000001")};
    QTest::newRow("disable by hardware id")
        << "hw off" << true << QStringList{row(DeviceList), row(SetEnabled, "0900000000")};
    // The list is asked for, but with no match nothing may be switched.
    QTest::newRow("unknown hardware id sends no control") << "unknown on" << false << QStringList{row(DeviceList)};
    QTest::newRow("this machine has no such driver") << "linux id 7 on" << false << QStringList();
}

void TstCNativeDev::controls()
{
    QFETCH(QString, action);
    QFETCH(bool, result);
    QFETCH(QStringList, expected);
    if (action.startsWith(QLatin1String("linux "))) {
        // The reader is constructed while no driver is set. The driver is put back right
        // afterwards, and the row still expects false and no controls, so what counts is the
        // driver present at construction.
        TouchPortLayers::setFilterDriver(nullptr);
        action = action.mid(6);
    }
    CNativeDev reader;
    TouchPortLayers::setFilterDriver(m_driver.get());
    const bool on = action.endsWith(QLatin1String(" on"));
    bool got = false;
    if (action.startsWith(QLatin1String("id ")))
        got = reader.SetDeviceEnabled(action.section(QLatin1Char(' '), 1, 1).toULong(), on);
    else if (action.contains(QLatin1String("unknown")))
        got = reader.SetDeviceEnabled(QStringLiteral("USB\\VID_9999&PID_9999&REV_0001"), on);
    else
        got = reader.SetDeviceEnabled(TouchHardwareId, on);
    QCOMPARE(got, result);
    QCOMPARE(describeControls(m_driver->controls()), expected);
}

void TstCNativeDev::deviceList_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two devices, one known")
        << deviceRecord(4, 0, QStringLiteral("/devices/elsewhere")) + deviceRecord(9, 1, TouchPdo) << true << true
        << QStringList{"4: /devices/elsewhere||0", "9: Touch panel|USB\\VID_1A2B&PID_00C4\\SN0001|34"};
    // One byte short of the 13-byte record header: the call still succeeds, with an empty list.
    QTest::newRow("12 bytes") << QByteArray(12, '\x01') << true << true << QStringList();
    QTest::newRow("control fails") << QByteArray() << false << false << QStringList();
}

void TstCNativeDev::deviceList()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, answered);
    QFETCH(bool, result);
    QFETCH(QStringList, expected);
    // A driver of its own, because the one from init() already has an answer for the list.
    auto driver = std::make_unique<KcFakeFilterDriver>();
    if (answered)
        driver->setAnswer(DeviceList, answer);
    TouchPortLayers::setFilterDriver(driver.get());
    CNativeDev reader;
    QList<tagDeviceId> devices;
    QCOMPARE(reader.GetDeviceList(devices), result);
    QStringList got;
    for (tagDeviceId& entry : devices) {
        const tagBusDogDevInfo& info = entry.busDogInfo;
        got << QStringLiteral("%1|%2|%3")
                   .arg(QString::fromStdWString(info.ToString()), TouchWideString::toQString(info.instanceId))
                   .arg(info.deviceType);
        // The caller releases each entry, and only after its texts have been read.
        entry.busDogInfo.Release();
    }
    QCOMPARE(got, expected);
    TouchPortLayers::setFilterDriver(m_driver.get());
}

void TstCNativeDev::deviceListOverSysfs()
{
    KcSysfsFixture tree;
    // The first device added becomes "1-1", which the paths in the driver's answer below depend
    // on.
    tree.addHidDevice(QStringLiteral("0003:1A2B:00C4.0001"), 0x1A2B, 0xC4, 0x0100, QStringLiteral("Varon Touch 21"),
                      KcSysfsFixture::touchScreenDescriptor(), 0);
    KcSysfsDeviceProperties properties(tree.sysRoot());
    TouchPortLayers::setDeviceProperties(&properties);
    // The same device is listed at two levels, as the USB device and as the HID device below it.
    m_driver->setAnswer(DeviceList, deviceRecord(2, 1, QStringLiteral("/devices/pci0000:00/usb1/1-1"))
                                        + deviceRecord(3, 0, QStringLiteral("/devices/pci0000:00/usb1/1-1/1-1:1.0/0003:1A2B:00C4.0001")));
    CNativeDev reader;
    QList<tagDeviceId> devices;
    QVERIFY(reader.GetDeviceList(devices));
    QStringList got;
    for (tagDeviceId& entry : devices) {
        got << QStringLiteral("%1|%2|%3").arg(TouchWideString::toQString(entry.busDogInfo.hardwareId),
                                             TouchWideString::toQString(entry.busDogInfo.description),
                                             TouchWideString::toQString(entry.busDogInfo.instanceId));
        entry.busDogInfo.Release();
    }
    // Both levels share ids and product name but differ in prefix. The USB instance ends in the
    // fixture's serial "sn1" in upper case, the HID one in the sysfs name with "&" for ":" and
    // ".".
    QCOMPARE(got, (QStringList{"USB\\VID_1A2B&PID_00C4&REV_0100|Varon Touch 21|USB\\VID_1A2B&PID_00C4\\SN1",
                               "HID\\VID_1A2B&PID_00C4&REV_0100|Varon Touch 21|HID\\VID_1A2B&PID_00C4\\0003&1A2B&00C4&0001"}));
    TouchPortLayers::setDeviceProperties(m_properties.get());
}

void TstCNativeDev::stopWhileIdle()
{
    CNativeDev reader;
    // With no reader running, stopping reports false and sends the driver nothing.
    QCOMPARE(reader.StopTraceReader(), false);
    QVERIFY(m_driver->controls(StopTracing).isEmpty());
}

void TstCNativeDev::batchesReachSinkUntilUnregistered()
{
    RecordingTouchSink sink;
    CNativeDev reader;
    QCOMPARE(reader.RegisterNotify(&sink), 0);
    reader.StartTraceReader();
    QCOMPARE(m_driver->controls(StartTracing).size(), 1);
    // Releasing only once a read is pending makes sure the trace meets a waiting reader.
    QVERIFY(m_driver->waitForPendingReads(1, WaitMs));
    m_driver->releaseTrace(traceWithContacts({3, 4}));
    QVERIFY(sink.waitForBatches(1, WaitMs));
    QCOMPARE(sink.batches().first(), (QStringList{"1:1:3", "1:1:4"}));

    QCOMPARE(reader.UnregisterNotify(nullptr), 0);
    // The awaited count covers the whole test and grows by one with each trace released: 1, then
    // 2, then 3.
    QVERIFY(m_driver->waitForPendingReads(2, WaitMs));
    m_driver->releaseTrace(traceWithContacts({5}));
    // The next read going pending means the released batch has been handled.
    QVERIFY(m_driver->waitForPendingReads(3, WaitMs));
    // Still the one batch from before: contact 5 was read but not passed on.
    QCOMPARE(sink.batches().size(), 1);

    QVERIFY(reader.StopTraceReader());
    QCOMPARE(m_driver->controls(StopTracing).size(), 1);
    // Every trace read must be overlapped, so that a stop can end one that is still pending.
    for (const auto& control : m_driver->controls(ReadTrace))
        QVERIFY(control.overlapped);
}

void TstCNativeDev::stopDuringPendingRead()
{
    CNativeDev reader;
    reader.StartTraceReader();
    QVERIFY(m_driver->waitForPendingReads(1, WaitMs));
    // One handle belongs to the reader object and one to its thread.
    QCOMPARE(m_driver->openDevices(), 2);
    QVERIFY(reader.StopTraceReader());
    // The reader thread's own handle is closed with it.
    QCOMPARE(m_driver->openDevices(), 1);
    // A second stop finds no thread and reports false, as on an idle reader.
    QCOMPARE(reader.StopTraceReader(), false);
}

void TstCNativeDev::withoutSinkDataIsDropped()
{
    RecordingTouchSink sink;
    CNativeDev reader;
    reader.StartTraceReader();
    QVERIFY(m_driver->waitForPendingReads(1, WaitMs));
    m_driver->releaseTrace(traceWithContacts({1}));
    // The second pending read shows that contact 1 has been dealt with before the sink is
    // registered.
    QVERIFY(m_driver->waitForPendingReads(2, WaitMs));
    reader.RegisterNotify(&sink);
    m_driver->releaseTrace(traceWithContacts({2}));
    QVERIFY(sink.waitForBatches(1, WaitMs));
    // Only contact 2 arrives: data read without a sink is dropped, not kept for a later one.
    QCOMPARE(sink.batches(), (QVector<QStringList>{{"1:1:2"}}));
    QVERIFY(reader.StopTraceReader());
}

QTEST_GUILESS_MAIN(TstCNativeDev)
#include "tst_cnativedev.moc"
