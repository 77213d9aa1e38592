#pragma once

#include "touchport_global.h"

#include <QtGlobal>

#include <string>

// A device the filter driver sees. The strings are the reader's allocations; Release() frees them.
struct TOUCHPORT_EXPORT tagBusDogDevInfo
{
    quint32 deviceId = 0;
    qint32 enabled = 0; // its low byte is the driver's enabled flag
    wchar_t* pdoName = nullptr;
    wchar_t* hardwareId = nullptr;
    wchar_t* description = nullptr;
    wchar_t* instanceId = nullptr;
    qint32 deviceType = 0;

    // "<deviceId>: " then the description, else the hardware id, else the device name.
    std::wstring ToString() const;
    void Release();
};
