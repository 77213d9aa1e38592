#pragma once

#include "kccapture.h"

namespace KcCapture {

// One source of cameras behind the device list.
class IKcCaptureBackend
{
public:
    virtual ~IKcCaptureBackend() = default;
    virtual QList<DeviceInfo> devices() const = 0;
    // Only asked for ids this back end listed; result gets Ok, OpenRefused or UnknownDevice.
    virtual std::unique_ptr<IKcCaptureSession> open(const QString& deviceId, int* result) const = 0;
};

} // namespace KcCapture
