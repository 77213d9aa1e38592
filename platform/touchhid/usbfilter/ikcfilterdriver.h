#pragma once

#include "ikccontroldevice.h"
#include "kcusbfilter_global.h"

#include <QString>

#include <memory>

// Opens handles on the filter driver's control device.
class KCUSBFILTER_EXPORT IKcFilterDriver
{
public:
    virtual ~IKcFilterDriver();

    // Never null: a device that failed to open answers isOpen() false and fails every control.
    virtual std::unique_ptr<IKcControlDevice> openControlDevice(const QString& path, bool overlapped) = 0;
};
