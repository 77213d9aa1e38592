/*
 * Turns driver buffers into contacts and device entries. Trace records and raw reports both end in
 * appendContacts(), which knows the contact layout, while the callers split the buffer and limit
 * the size passed on. Lengths found in the data are checked against the bytes left before they are
 * used.
 */
#include "touchdecoders.h"

#include "touchportconstants.h"
#include "touchwidestring.h"

#include <QtEndian>

using namespace touchport;

void TouchDecoders::appendContacts(const uchar* data, quint64 size, quint32 time, TouchInfoList* contacts)
{
    for (int k = 0; k < MaxContacts; ++k) {
        const quint64 offset = 1 + quint64(ContactBytes) * k;
        // With 21 bytes, contacts start at 1 and 11 and the second ends exactly at 21; a third
        // would not fit. An empty slot ends the list even if later slots hold data.
        if (offset + ContactBytes > size || data[offset] == 0)
            break;
        contacts->append(QSharedPointer<ZqtTouchinfo>::create(data + offset, ContactBytes, time));
    }
}

TouchInfoList TouchDecoders::parseTrace(const uchar* buffer, quint64 length, const std::function<quint32()>& now)
{
    TouchInfoList contacts;
    quint64 offset = 0;
    // The length is tested first because the unsigned subtraction would wrap for a buffer shorter
    // than a header.
    while (length >= TraceRecordHeaderBytes && offset <= length - TraceRecordHeaderBytes) {
        const quint64 dataLength = qFromLittleEndian<quint64>(buffer + offset + TraceDataLengthOffset);
        const quint64 dataOffset = offset + TraceRecordHeaderBytes;
        // Compared with the bytes left rather than added to the offset, so a huge length cannot
        // overflow.
        if (dataLength > length - dataOffset)
            break; // the record runs past the buffer: neither it nor anything after it is read
        // A record without data still yields one entry, built from no bytes.
        if (dataLength == 0)
            contacts.append(QSharedPointer<ZqtTouchinfo>::create(nullptr, 0, now()));
        else
            appendContacts(buffer + dataOffset, dataLength, now(), &contacts);
        // A record with 21 data bytes moves the offset by 61.
        offset = dataOffset + dataLength;
    }
    return contacts;
}

void TouchDecoders::parseDeviceList(const uchar* buffer, quint64 length, QList<tagDeviceId>* devices)
{
    if (length <= quint64(DeviceListMinimumBytes))
        return;
    quint64 offset = 0;
    while (length - offset >= quint64(DeviceRecordHeaderBytes)) {
        const uchar* record = buffer + offset;
        const quint64 nameBytes = qFromLittleEndian<quint64>(record + 5);
        const quint64 available = length - offset - DeviceRecordHeaderBytes;
        // A name that claims more than the buffer holds is cut to what is there; an odd last byte
        // is dropped.
        const quint64 units = qMin(nameBytes, available) / 2;
        QString name;
        for (quint64 i = 0; i < units; ++i) {
            const char16_t unit = qFromLittleEndian<quint16>(record + DeviceRecordHeaderBytes + 2 * i);
            if (unit == 0)
                break;
            name.append(QChar(unit));
        }
        tagDeviceId entry;
        entry.busDogInfo.deviceId = qFromLittleEndian<quint32>(record);
        entry.busDogInfo.enabled = record[4];
        entry.busDogInfo.pdoName = TouchWideString::create(name);
        devices->append(entry);
        // Masking to 32 bits keeps the sum from overflowing, and the header makes each step at
        // least 13. An 8-byte name gives a step of 21.
        const quint64 step = DeviceRecordHeaderBytes + (nameBytes & 0xFFFFFFFFu);
        // Keeps the offset within the length, so the subtraction in the loop condition cannot
        // wrap.
        if (step > length - offset)
            break;
        offset += step;
    }
}

TouchInfoList TouchDecoders::parseRawPacket(const uchar* data, quint64 bytes, int count, int size, quint32 time)
{
    TouchInfoList contacts;
    if (!data || count <= 0 || size <= 0)
        return contacts;
    for (int i = 0; i < count; ++i) {
        const quint64 offset = quint64(i) * quint64(size);
        if (offset >= bytes)
            break;
        // The last report may be cut short: with 25 bytes and a size of 11, the third starts at 22
        // and has 3 bytes, too few for a contact.
        appendContacts(data + offset, qMin<quint64>(quint64(size), bytes - offset), time, &contacts);
    }
    return contacts;
}

QString TouchDecoders::devicePathKey(const QString& devicePath)
{
    QString key = devicePath;
    // For example, hid#vid_1234&pid_5678#5&1a becomes HID\VID_1234&PID_5678\5&1A.
    key.replace(QLatin1Char('#'), QLatin1Char('\\'));
    return key.toUpper();
}
