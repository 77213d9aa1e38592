/*
 * Checks the functions that turn raw bytes and texts into touch contacts, device records, version
 * results and usage pairs. Helpers build the byte layouts field by field, and most tests take
 * their input and expected result from rows of a matching _data function. Decoded lists are turned
 * into short strings so that a whole list is compared at once. Many rows hold cut or wrongly
 * declared input, and they fix how much of it each parser still accepts. No test shares state with
 * another.
 */
#include "kchidreportdescriptor.h"
#include "tagdeviceid.h"
#include "touchdecoders.h"
#include "touchdriverversion.h"
#include "touchwidestring.h"
#include "zqttouchinfo.h"

#include <QtEndian>
#include <QtTest>

namespace {

// A contact as the device sends it: state, contact number and four 16-bit values.
QByteArray contactBytes(quint8 state, quint8 contact, quint16 d0 = 0, quint16 d1 = 0, quint16 d2 = 0, quint16 d3 = 0)
{
    // The rest of the array starts at zero. The four values go low byte first to offsets 2, 4, 6
    // and 8, whatever the byte order of the host, so 100 is stored as 64 00.
    uchar bytes[10] = {state, contact};
    qToLittleEndian<quint16>(d0, bytes + 2);
    qToLittleEndian<quint16>(d1, bytes + 4);
    qToLittleEndian<quint16>(d2, bytes + 6);
    qToLittleEndian<quint16>(d3, bytes + 8);
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Touch data: the skipped first byte, then contacts 1..n with state 1.
QByteArray touchData(int contacts)
{
    // The length is 1 + 10 * n bytes. Contact i carries 100 * i as its first value, and i has to
    // fit in one byte.
    QByteArray data(1, '\x07');
    for (int i = 1; i <= contacts; ++i)
        data += contactBytes(1, quint8(i), quint16(100 * i));
    return data;
}

// One trace record: the driver's 32-byte header, the data length, the data.
QByteArray traceRecord(const QByteArray& data, quint64 declaredLength)
{
    // 40 bytes are the 32 of the header plus 8 for the length. The length is a separate argument
    // so that a row can declare something other than what follows.
    uchar header[40] = {0x2a}; // the driver's header bytes are not read
    qToLittleEndian<quint64>(declaredLength, header + 32);
    return QByteArray(reinterpret_cast<const char*>(header), sizeof header) + data;
}

QByteArray traceRecord(const QByteArray& data)
{
    // The well-formed case, where the declared length is the real one.
    return traceRecord(data, quint64(data.size()));
}

// One device-list record: id, enabled, name length, UTF-16 name.
QByteArray deviceRecord(quint32 id, quint8 enabled, const QByteArray& utf16Name, quint64 declaredLength)
{
    // 4 + 1 + 8 bytes without padding. The fields are written at fixed offsets, because a struct
    // could have gaps between them.
    uchar header[13] = {};
    qToLittleEndian<quint32>(id, header);
    header[4] = enabled;
    qToLittleEndian<quint64>(declaredLength, header + 5);
    return QByteArray(reinterpret_cast<const char*>(header), sizeof header) + utf16Name;
}

QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        // Low byte first on any host, so "D" becomes 44 00.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray deviceRecord(quint32 id, quint8 enabled, const QString& name)
{
    // The record stores the name's length in bytes, not characters: "AB" counts as 4.
    const QByteArray bytes = utf16(name);
    return deviceRecord(id, enabled, bytes, quint64(bytes.size()));
}

// "valid:state:contact" per record, to compare whole lists in one go.
QStringList describe(const TouchInfoList& contacts)
{
    QStringList rows;
    for (const auto& info : contacts)
        rows << QStringLiteral("%1:%2:%3").arg(info->valid).arg(info->state).arg(info->contact);
    return rows;
}

const uchar* bytesOf(const QByteArray& bytes)
{
    // Only a view of the array's own memory, so the array has to stay alive and unchanged while
    // the pointer is in use.
    return reinterpret_cast<const uchar*>(bytes.constData());
}

} // namespace

class TstTouchDecoders : public QObject
{
    Q_OBJECT

private slots:
    void contactRecord_data();
    void contactRecord();
    void hidFormat_data();
    void hidFormat();
    void toStrings();
    void devicePathKey();
    void trace_data();
    void trace();
    void deviceList_data();
    void deviceList();
    void rawPacket_data();
    void rawPacket();
    void driverVersion_data();
    void driverVersion();
    void driverFilePath();
    void reportDescriptorUsage_data();
    void reportDescriptorUsage();
};

void TstTouchDecoders::contactRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<quint32>>("expected"); // state, contact, data0..3, valid

    // The values are stored low byte first: 34 12 is read as 0x1234 and 00 01 as 0x0100.
    QTest::newRow("contact") << QByteArray::fromHex("0105341278560001ffff") << 10
                             << QList<quint32>{1, 5, 0x1234, 0x5678, 0x0100, 0xFFFF, 1};
    QTest::newRow("null with 0") << QByteArray() << 0 << QList<quint32>{0, 0, 0, 0, 0, 0, 0};
    // With length 0 the record stays empty even though the pointer is valid, so the length decides
    // and not the pointer alone.
    QTest::newRow("bytes with 0") << QByteArray::fromHex("0105341278560001ffff") << 0
                                  << QList<quint32>{0, 0, 0, 0, 0, 0, 0};
}

void TstTouchDecoders::contactRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(QList<quint32>, expected);
    // An empty QByteArray still returns a non-null constData, so the null case has to be passed
    // explicitly. The time is stored in every row, even when no bytes are read.
    const ZqtTouchinfo info(bytes.isEmpty() ? nullptr : bytesOf(bytes), length, 4242);
    const QList<quint32> got{info.state, info.contact, info.data0, info.data1, info.data2, info.data3, quint32(info.valid)};
    QCOMPARE(got, expected);
    QCOMPARE(info.time, 4242u);
}

void TstTouchDecoders::hidFormat_data()
{
    QTest::addColumn<quint32>("vendor");
    QTest::addColumn<quint32>("product");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero pad") << 0x1A2Bu << 0xC4u << "VID_1A2B&PID_00C4&VERSIONID_0100&UP_000D&U_0004";
    // Four digits is a minimum width, not a limit: a longer number is printed in full.
    QTest::newRow("five-digit vendor") << 0x12345u << 0xC4u << "VID_12345&PID_00C4&VERSIONID_0100&UP_000D&U_0004";
    QTest::newRow("lower-case digits rise") << 0xabcdu << 0xefu << "VID_ABCD&PID_00EF&VERSIONID_0100&UP_000D&U_0004";
}

void TstTouchDecoders::hidFormat()
{
    QFETCH(quint32, vendor);
    QFETCH(quint32, product);
    QFETCH(QString, expected);
    tagHidDeviceInfo info;
    info.vendorId = vendor;
    info.productId = product;
    info.versionNumber = 0x100;
    info.usagePage = 0x0D;
    info.usage = 0x04;
    QCOMPARE(QString::fromStdWString(info.Format()), expected);
    // No device path is set here, so ToString falls back to the formatted ids.
    QCOMPARE(QString::fromStdWString(info.ToString()), expected);
}

void TstTouchDecoders::toStrings()
{
    tagHidDeviceInfo hid;
    hid.vendorId = 1;
    // With a path present, ToString returns it alone and leaves out the ids.
    hid.devicePath = TouchWideString::create(QStringLiteral("\\\\?\\HID#VID_0001"));
    QCOMPARE(QString::fromStdWString(hid.ToString()), QStringLiteral("\\\\?\\HID#VID_0001"));
    hid.Release();
    // Release also resets the pointer, so the structure does not keep the address of freed memory.
    QVERIFY(!hid.devicePath);

    tagBusDogDevInfo dog;
    dog.deviceId = 17;
    // The strings are added in rising order of preference. The hardware id replaces the device
    // name in the text, and the description replaces both, while the number 17 stays in front.
    dog.pdoName = TouchWideString::create(QStringLiteral("\\Device\\USBPDO-3"));
    QCOMPARE(QString::fromStdWString(dog.ToString()), QStringLiteral("17: \\Device\\USBPDO-3"));
    dog.hardwareId = TouchWideString::create(QStringLiteral("USB\\VID_1A2B&PID_00C4"));
    QCOMPARE(QString::fromStdWString(dog.ToString()), QStringLiteral("17: USB\\VID_1A2B&PID_00C4"));
    dog.description = TouchWideString::create(QStringLiteral("Touch panel"));
    QCOMPARE(QString::fromStdWString(dog.ToString()), QStringLiteral("17: Touch panel"));
    dog.Release();
    QVERIFY(!dog.pdoName && !dog.hardwareId && !dog.description);
}

void TstTouchDecoders::devicePathKey()
{
    // The key is the path in capitals with each '#' turned into a backslash. Paths and instance
    // ids differ in just these points, so an instance id can then be found inside the key.
    const QString key = TouchDecoders::devicePathKey(
        QStringLiteral("\\\\?\\HID#VID_1A2B&PID_00C4#7&abc&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}"));
    QCOMPARE(key, QStringLiteral("\\\\?\\HID\\VID_1A2B&PID_00C4\\7&ABC&0&0000\\{4D1E55B2-F16F-11CF-88CB-001111000030}"));
    QVERIFY(key.contains(QStringLiteral("HID\\VID_1A2B&PID_00C4\\7&ABC&0&0000")));
}

void TstTouchDecoders::trace_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QStringList>("expected");

    // The empty record still yields an entry, with valid 0, so a record without data is not lost
    // from the list.
    QTest::newRow("length 0 gives one empty record") << traceRecord(QByteArray()) << QStringList{"0:0:0"};
    // 12 bytes: the skipped one, a contact of 10 and one left over, which is too short for another
    // contact and is ignored.
    QTest::newRow("one contact after byte 0")
        << traceRecord(QByteArray::fromHex("000105341278560001ffff00")) << QStringList{"1:1:5"};
    // The data holds all 71 bytes, but a record gives at most six contacts.
    QTest::newRow("7 contacts give 6")
        << traceRecord(touchData(7)) << QStringList{"1:1:1", "1:1:2", "1:1:3", "1:1:4", "1:1:5", "1:1:6"};
    // Contact 3 has state 1 but stands behind the zero state, so it is not reached.
    QTest::newRow("zero state ends the list")
        << traceRecord(touchData(1) + contactBytes(0, 9) + contactBytes(1, 3)) << QStringList{"1:1:1"};
    QTest::newRow("records follow each other")
        << traceRecord(touchData(2)) + traceRecord(QByteArray()) + traceRecord(touchData(1))
        << QStringList{"1:1:1", "1:1:2", "0:0:0", "1:1:1"};
    // Declares 5000 bytes where 21 remain. The whole record is dropped, though its contacts are
    // present, and the record before it is kept.
    QTest::newRow("a record past the buffer")
        << traceRecord(touchData(1)) + traceRecord(touchData(2), 5000) << QStringList{"1:1:1"};
    // The declared length is the true 20 bytes, which leaves the second contact one byte short.
    QTest::newRow("a cut contact") << traceRecord(touchData(2).left(1 + 10 + 9)) << QStringList{"1:1:1"};
    // 39 bytes are one too few for the next header, so parsing ends after the first record.
    QTest::newRow("a cut header") << traceRecord(touchData(1)) + QByteArray(39, '\0') << QStringList{"1:1:1"};
    // The largest 64-bit length. Added to the offset 40 it would wrap round to 39 and look as if
    // it fitted, so the parser has to hold it against the bytes that remain.
    QTest::newRow("huge length") << traceRecord(touchData(1), ~quint64(0)) << QStringList();
}

void TstTouchDecoders::trace()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QStringList, expected);
    // The clock is passed in as a function. A fixed 77 lets the test check the time of each entry,
    // including the empty ones.
    const TouchInfoList contacts =
        TouchDecoders::parseTrace(bytesOf(buffer), quint64(buffer.size()), [] { return 77u; });
    QCOMPARE(describe(contacts), expected);
    for (const auto& info : contacts)
        QCOMPARE(info->time, 77u);
}

void TstTouchDecoders::deviceList_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QStringList>("expected"); // "id:enabled:name"

    // One byte less than the 13-byte record header, so there is no record at all.
    QTest::newRow("12 bytes") << deviceRecord(3, 1, QString()).left(12) << QStringList();
    QTest::newRow("empty") << QByteArray() << QStringList();
    // The id 0x01020304 has four different bytes, so a wrong byte order would not give 16909060.
    // The second record is found only if the first name's length is counted in bytes.
    QTest::newRow("two records")
        << deviceRecord(3, 1, QStringLiteral("\\Device\\USBPDO-3")) + deviceRecord(0x01020304, 0, QStringLiteral("\\Device\\USBPDO-12"))
        << QStringList{"3:1:\\Device\\USBPDO-3", "16909060:0:\\Device\\USBPDO-12"};
    // Declares 400 bytes but holds far fewer. The name is cut to what is there and the record is
    // kept, unlike a trace record that runs past its buffer.
    QTest::newRow("a name past the bytes")
        << deviceRecord(5, 1, utf16(QStringLiteral("\\Device\\X")), 400) << QStringList{"5:1:\\Device\\X"};
    // Five bytes make two characters and one odd byte. The odd byte is left out of the name but
    // still skipped, otherwise record 7 would be read one byte too early.
    QTest::newRow("odd name length")
        << deviceRecord(6, 1, utf16(QStringLiteral("AB")) + QByteArray(1, 'C'), 5) + deviceRecord(7, 0, QStringLiteral("D"))
        << QStringList{"6:1:AB", "7:0:D"};
}

void TstTouchDecoders::deviceList()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QStringList, expected);
    QList<tagDeviceId> devices;
    TouchDecoders::parseDeviceList(bytesOf(buffer), quint64(buffer.size()), &devices);
    QStringList got;
    for (tagDeviceId& entry : devices) {
        const tagBusDogDevInfo& info = entry.busDogInfo;
        got << QStringLiteral("%1:%2:%3").arg(info.deviceId).arg(info.enabled).arg(TouchWideString::toQString(info.pdoName));
        // A device-list record carries only the device name, so the other strings have to stay
        // null.
        QVERIFY(!info.hardwareId && !info.description && !info.instanceId);
        // The name was copied into the row above, so the parser's string can be freed now. The
        // list entry is not used after this.
        entry.busDogInfo.Release();
    }
    QCOMPARE(got, expected);
}

void TstTouchDecoders::rawPacket_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("expected");

    const QByteArray report = touchData(2) + QByteArray(10, '\0'); // 31 bytes
    QTest::newRow("two reports of two contacts") << report + report << 2 << int(report.size())
                                                 << QStringList{"1:1:1", "1:1:2", "1:1:1", "1:1:2"};
    // Byte 1 is the first contact's state, behind the skipped byte. Contact 2 still has state 1,
    // but the zero before it ends the report.
    QByteArray silent = report;
    silent[1] = '\0';
    QTest::newRow("first byte 0 gives none") << silent << 1 << int(silent.size()) << QStringList();
    // Three reports are declared and the 31 bytes hold one, so parsing stops at the end of the
    // data.
    QTest::newRow("a count past the bytes") << report << 3 << int(report.size()) << QStringList{"1:1:1", "1:1:2"};
    // 15 bytes are the skipped one, a full contact and 4 bytes of the next. The complete contact
    // is still delivered although the report is shorter than its declared size.
    QTest::newRow("a size past the bytes") << report.left(15) << 1 << 31 << QStringList{"1:1:1"};
}

void TstTouchDecoders::rawPacket()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(int, size);
    QFETCH(QStringList, expected);
    const TouchInfoList contacts = TouchDecoders::parseRawPacket(bytesOf(bytes), quint64(bytes.size()), count, size, 99);
    QCOMPARE(describe(contacts), expected);
}

void TstTouchDecoders::driverVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("installed");

    QTest::newRow("0.2.2.0") << "0.2.2.0" << true;
    QTest::newRow("0.3.0.0") << "0.3.0.0" << true;
    // The parts are compared as numbers: 10 is above 2, while a text comparison would put "0.10"
    // before "0.2".
    QTest::newRow("0.10.0.0") << "0.10.0.0" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("0.2.1.9") << "0.2.1.9" << false;
    QTest::newRow("0.2.2") << "0.2.2" << true;
    QTest::newRow("0.2") << "0.2" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unreadable") << "0.x.2.0" << false;
}

void TstTouchDecoders::driverVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, installed);
    QCOMPARE(TouchDriverVersion::isAtLeast(version, QStringLiteral("0.2.2.0")), installed);
}

void TstTouchDecoders::driverFilePath()
{
    // The \SYSTEMROOT prefix is replaced by the given Windows directory and the rest of the path
    // is kept as it is.
    QCOMPARE(TouchDriverVersion::driverFilePath(QStringLiteral("\\SYSTEMROOT\\System32\\drivers\\busdog.sys"),
                                                QStringLiteral("C:\\Windows")),
             QStringLiteral("C:\\Windows\\System32\\drivers\\busdog.sys"));
}

void TstTouchDecoders::reportDescriptorUsage_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("usage");

    QTest::newRow("touch screen") << QByteArray::fromHex("050d0904a1018501") << true << 0x0D << 0x04;
    // A two-byte value is read low byte first, so 00 ff gives 0xFF00.
    QTest::newRow("two-byte page") << QByteArray::fromHex("0600ff0901a101") << true << 0xFF00 << 0x01;
    // The page comes from the first page item and the usage from the first usage item. The later
    // page 0x0D is not used, although it stands before the usage.
    QTest::newRow("first pair only") << QByteArray::fromHex("0501050d09020904") << true << 0x01 << 0x02;
    // The last item announces two value bytes that are not there. Reading has to stop at the end
    // of the data, and a page without a usage counts as not found.
    QTest::newRow("cut item") << QByteArray::fromHex("050d06") << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
}

void TstTouchDecoders::reportDescriptorUsage()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(bool, found);
    QFETCH(int, page);
    QFETCH(int, usage);
    quint16 gotPage = 0;
    quint16 gotUsage = 0;
    QCOMPARE(KcHidReportDescriptor::firstUsage(descriptor, &gotPage, &gotUsage), found);
    // When nothing is found the outputs are not checked, so the zeros in those rows only fill the
    // columns.
    if (found) {
        QCOMPARE(int(gotPage), page);
        QCOMPARE(int(gotUsage), usage);
    }
}

// Runs without any application object, which is enough because the tests need no event loop.
QTEST_APPLESS_MAIN(TstTouchDecoders)
#include "tst_touchdecoders.moc"
