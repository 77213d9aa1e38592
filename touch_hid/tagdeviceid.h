#pragma once

#include "tagbusdogdevinfo.h"
#include "taghiddeviceinfo.h"

#include <cstring>

// One element of a device list: the raw-input reader fills hidInfo, the filter-driver reader
// busDogInfo. Copies copy the whole storage (the strings stay shared).
union tagDeviceId
{
    tagDeviceId() { std::memset(static_cast<void*>(this), 0, sizeof(tagDeviceId)); }

    tagHidDeviceInfo hidInfo;
    tagBusDogDevInfo busDogInfo;
};
