#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A sysfs tree of HID devices in a temporary folder, as the kernel lays it out: the USB device
// with its bcdDevice, its interface, the HID device (uevent, report_descriptor) and its hidraw
// node, with the bus and class links to them. The USB device's serial is "sn<n>", n counting
// the devices added from 1.
class KcSysfsFixture
{
public:
    KcSysfsFixture();

    bool isValid() const;
    QString sysRoot() const;
    QString devRoot() const;

    // Adds one device; sysName is the HID device's name ("0003:1A2B:00C4.0001"). Returns the
    // hidraw node's path under devRoot() (no node is made there).
    QString addHidDevice(const QString& sysName, quint32 vendorId, quint32 productId, quint32 bcdDevice,
                         const QString& name, const QByteArray& reportDescriptor, int hidrawIndex);

    // A touch screen's report descriptor: usage page 0x0D (digitiser), usage 0x04 (touch screen).
    static QByteArray touchScreenDescriptor();

private:
    QTemporaryDir m_dir;
    int m_usbDevices = 0;
};
