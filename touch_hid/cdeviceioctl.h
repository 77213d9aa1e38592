#pragma once

#include "touchport_global.h"

#include <memory>

class IKcControlDevice;

// One handle on a driver's control device, opened through the filter-driver layer; a failed
// open fails every control.
class TOUCHPORT_EXPORT CDeviceIoctl
{
public:
    CDeviceIoctl(const wchar_t* path, bool overlapped);
    ~CDeviceIoctl();

    bool control(unsigned code, const void* in, unsigned inSize, void* out, unsigned outSize, unsigned* bytesReturned);
    bool waitOverlapped(unsigned milliseconds, unsigned* bytes);
    // The last failed control's error; IKcControlDevice::ErrorIoPending while one is pending.
    int lastError() const;

private:
    std::unique_ptr<IKcControlDevice> m_device;
    bool m_overlapped;
};
