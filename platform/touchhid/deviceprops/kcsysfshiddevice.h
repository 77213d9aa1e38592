#pragma once

#include "kcdeviceprops_global.h"

#include <QString>

// One HID device as sysfs shows it (a folder under bus/hid/devices), and the names the
// raw-input and device-manager views give it.
class KCDEVICEPROPS_EXPORT KcSysfsHidDevice
{
public:
    // The HID device class's interface guid, as device paths carry it.
    static inline const QString HidClassGuid = QStringLiteral("{4d1e55b2-f16f-11cf-88cb-001111000030}");

    // Reads the device folder (uevent, report_descriptor, the USB device's bcdDevice above it).
    // False, with a log line, when its uevent lacks a usable HID_ID.
    bool read(const QString& sysRoot, const QString& deviceDir);

    quint32 vendorId() const { return m_vendorId; }
    quint32 productId() const { return m_productId; }
    quint32 versionNumber() const { return m_versionNumber; }
    quint16 usagePage() const { return m_usagePage; }
    quint16 usage() const { return m_usage; }
    QString name() const { return m_name; }

    // \\?\HID#VID_xxxx&PID_xxxx#<instance>#{hid class guid}
    QString devicePath() const;
    // HID\VID_xxxx&PID_xxxx\<INSTANCE>
    QString instanceId() const;
    // HID\VID_xxxx&PID_xxxx&REV_xxxx
    QString hardwareId() const;
    // The device's folder below the sysfs root (/devices/...).
    QString pdoName() const { return m_pdoName; }

private:
    QString vidPid() const;
    QString instance() const;

    QString m_sysName;
    QString m_name;
    QString m_pdoName;
    quint32 m_vendorId = 0;
    quint32 m_productId = 0;
    quint32 m_versionNumber = 0;
    quint16 m_usagePage = 0;
    quint16 m_usage = 0;
};
