#pragma once

#include "kcos_global.h"

#include <QString>

// What the system asks of the operating system: its version and the touch hardware.
namespace KcSystemInfo {

struct OsVersion
{
    bool isWindows10 = false;
    QString kernelVersion; // such as "10.0.17134"
};

// The running system: never Windows 10 here; the kernel version is the running kernel's.
KCOS_EXPORT OsVersion currentOsVersion();

// The build number: the last "."-separated field of the kernel version as an integer (0 when
// it is not a number).
KCOS_EXPORT int buildNumber(const QString& kernelVersion);

// GetSystemMetrics(SM_DIGITIZER) bits.
constexpr int kIntegratedTouch = 0x01;
constexpr int kExternalTouch = 0x02;

// Touch capabilities as GetSystemMetrics reports them: SM_DIGITIZER bits from the touch
// screens and pads Qt knows, and SM_MAXIMUMTOUCHES as the largest number of touch points.
// Requires a QGuiApplication; without one both are 0.
KCOS_EXPORT int digitizerFlags();
KCOS_EXPORT int maximumTouches();

} // namespace KcSystemInfo
