#pragma once

#include "kcdeviceprops_global.h"
#include "kcdevicepropertyrecord.h"

#include <QVector>

// The device manager's view of the present devices.
class KCDEVICEPROPS_EXPORT IKcDeviceProperties
{
public:
    static inline const QString AllClasses;
    static inline const QString HidEnumerator = QStringLiteral("HID");

    virtual ~IKcDeviceProperties();

    // Present devices of every class (AllClasses) or of one enumerator.
    virtual QVector<KcDevicePropertyRecord> presentDevices(const QString& enumerator) = 0;
};
