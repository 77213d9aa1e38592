#pragma once

#include <QString>

namespace touchport {

inline const QString BusDogReaderName = QStringLiteral("busdog");
inline const QString NavHidReaderName = QStringLiteral("navhid");

// The filter driver: its service, its control device and the oldest version that works.
inline const QString BusDogServiceName = QStringLiteral("busdog");
inline const QString BusDogControlDevice = QStringLiteral("\\\\.\\BusDogFilter");
inline const QString BusDogMinimumVersion = QStringLiteral("0.2.2.0");
inline const QString SystemRootPrefix = QStringLiteral("\\SystemRoot\\");
constexpr int MaxDriverPathChars = 259;

// The filter driver's I/O controls.
constexpr quint32 IoctlReadTrace = 0x0F596006;
constexpr quint32 IoctlStartTracing = 0x0F596008;
constexpr quint32 IoctlStopTracing = 0x0F59600C;
constexpr quint32 IoctlSetDeviceEnabled = 0x0F59A014;
constexpr quint32 IoctlDeviceList = 0x0F596018;

constexpr int TraceBufferBytes = 65536;
constexpr int DeviceListBufferBytes = 65536;
constexpr int EnableInputBytes = 5;

// Device list records: id (4), enabled (1), name length (8), then the UTF-16 name.
constexpr int DeviceRecordHeaderBytes = 13;
// A device list of no more than this many bytes holds no device.
constexpr int DeviceListMinimumBytes = 12;
// Trace records: a 32-byte driver header, the data length (8), then the data.
constexpr int TraceDataLengthOffset = 32;
constexpr int TraceRecordHeaderBytes = 40;

// Touch data: byte 0 is skipped, then up to six 10-byte contacts.
constexpr int ContactBytes = 10;
constexpr int MaxContacts = 6;

constexpr int OverlappedWaitMs = 500;
constexpr int FilterStopWaitMs = 5000;
constexpr int RawStopWaitMs = 3000;

} // namespace touchport
