#pragma once

#include "itouchdatasink.h"
#include "tagdeviceid.h"
#include "touchport_global.h"

#include <QList>
#include <QString>

#include <functional>

// Decoders of the bytes the drivers hand out. Each reads only inside the bytes it is given.
class TOUCHPORT_EXPORT TouchDecoders
{
public:
    // The contacts of one report or transfer: byte 0 skipped, then up to six 10-byte contacts,
    // ending at the first whose first byte is 0 or that does not fit.
    static void appendContacts(const uchar* data, quint64 size, quint32 time, TouchInfoList* contacts);
    // The filter driver's trace buffer; now() stamps each record appended.
    static TouchInfoList parseTrace(const uchar* buffer, quint64 length, const std::function<quint32()>& now);
    // The filter driver's device list; a buffer of 12 bytes or fewer holds none.
    static void parseDeviceList(const uchar* buffer, quint64 length, QList<tagDeviceId>* devices);
    // One raw input: count reports of size bytes each.
    static TouchInfoList parseRawPacket(const uchar* data, quint64 bytes, int count, int size, quint32 time);
    // A raw-input device path in the form that contains the device's instance id.
    static QString devicePathKey(const QString& devicePath);
};
