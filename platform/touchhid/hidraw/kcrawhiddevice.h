#pragma once

#include <QString>

// A HID device that raw input offers: its device name and its HID information.
struct KcRawHidDevice
{
    QString name;
    quint32 vendorId = 0;
    quint32 productId = 0;
    quint32 versionNumber = 0;
    quint16 usagePage = 0;
    quint16 usage = 0;
};
