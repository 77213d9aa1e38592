#pragma once

#include "kcfinddevice_global.h"

#include <QByteArray>
#include <QString>

// One discovery record, the fields in the order they travel in a datagram.
struct KCFINDDEVICE_EXPORT DeviceInfoRecord
{
    double version = 1.0;
    int intField = 1;
    QString ip;
    int port = -1;
    int type = 0;
    int serviceContent = 0;
    int spareInt = 0;
    QString devInfo;
    // Not sent: a parsed datagram with enough fields, or a side's own record once set.
    bool valid = false;

    bool operator==(const DeviceInfoRecord& other) const;
    bool operator!=(const DeviceInfoRecord& other) const { return !(*this == other); }
};

// The datagram of a record: "DEVICEINFOMATION", each field behind a ":", and a final ":".
KCFINDDEVICE_EXPORT QByteArray serializeDeviceInfo(const DeviceInfoRecord& record);

// Reads a datagram; empty fields are dropped, so fewer than eight parts give the unset record.
KCFINDDEVICE_EXPORT DeviceInfoRecord parseDeviceInfo(const QByteArray& datagram);
