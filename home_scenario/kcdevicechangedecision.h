#pragma once

#include "kcscenariomain_global.h"

#include <QtGlobal>

// The home window's answer to a Windows message, kept apart from the event so that it can be
// checked without a Windows message loop: device-interface arrivals and removals are forwarded,
// other device-change notices are swallowed, everything else goes on.
namespace KcDeviceChangeDecision {

constexpr quint32 kWmDeviceChange = 0x219;
constexpr quintptr kDbtDevNodesChanged = 0x7;
constexpr quintptr kDbtDeviceArrival = 0x8000;
constexpr quintptr kDbtDeviceRemoveComplete = 0x8004;
constexpr quint32 kDeviceTypeInterface = 5;
// States handed on, as the device watcher gives them.
constexpr int kStateArrival = 1;
constexpr int kStateRemoval = 8;
// The record type of a message that carries no record.
constexpr qint64 kNoRecord = -1;

struct Decision
{
    bool handled = false; // the message is consumed (nativeEvent returns true)
    int state = 0;        // 1 or 8: forward the record's device name with it; 0: nothing to forward
};

// message, wParam: the message's; recordType: the device type of the record lParam points to, or
// kNoRecord.
KCSCENARIOMAIN_EXPORT Decision decide(quint32 message, quintptr wParam, qint64 recordType);

// The layout of a Windows MSG and of a device-interface broadcast record, as nativeEvent receives
// them under "windows_generic_MSG".
struct NativeMessage
{
    void* hwnd;
    quint32 message;
    quintptr wParam;
    qintptr lParam;
    quint32 time;
    qint32 x;
    qint32 y;
};

struct DeviceBroadcastHeader
{
    quint32 size;
    quint32 deviceType;
    quint32 reserved;
};

struct DeviceInterfaceRecord
{
    DeviceBroadcastHeader header;
    quint8 classGuid[16];
    char16_t name[1]; // zero-terminated UTF-16, running past the declared end
};

} // namespace KcDeviceChangeDecision
