#pragma once

#include "ikcdeviceproperties.h"
#include "kcdeviceprops_global.h"

// The present devices from sysfs: HID devices (bus/hid/devices) and, for all classes, USB
// devices (bus/usb/devices) too.
class KCDEVICEPROPS_EXPORT KcSysfsDeviceProperties : public IKcDeviceProperties
{
public:
    explicit KcSysfsDeviceProperties(const QString& sysRoot = QStringLiteral("/sys"));

    QVector<KcDevicePropertyRecord> presentDevices(const QString& enumerator) override;

private:
    void appendHidDevices(QVector<KcDevicePropertyRecord>* records) const;
    void appendUsbDevices(QVector<KcDevicePropertyRecord>* records) const;

    QString m_sysRoot;
};
