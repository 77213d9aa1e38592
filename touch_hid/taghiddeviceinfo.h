#pragma once

#include "touchport_global.h"

#include <QtGlobal>

#include <string>

// A HID device of the raw-input reader. The strings are the reader's allocations; Release()
// frees them.
struct TOUCHPORT_EXPORT tagHidDeviceInfo
{
    quint32 vendorId = 0;
    quint32 productId = 0;
    quint32 versionNumber = 0;
    quint16 usagePage = 0;
    quint16 usage = 0;
    wchar_t* devicePath = nullptr;
    wchar_t* pdoName = nullptr;
    wchar_t* hardwareId = nullptr;
    wchar_t* description = nullptr;
    wchar_t* instanceId = nullptr;

    // VID_xxxx&PID_xxxx&VERSIONID_xxxx&UP_xxxx&U_xxxx, upper-case hex, at least 4 digits.
    std::wstring Format() const;
    // The device path when set, else Format().
    std::wstring ToString() const;
    void Release();
};
