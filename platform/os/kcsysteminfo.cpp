/*
 * Takes the kernel version from QSysInfo and the touch hardware from Qt's device list, which both
 * touch functions consult only once a GUI application exists.
 */
#include "kcsysteminfo.h"

#include <QGuiApplication>
#include <QStringList>
#include <QSysInfo>
#include <QTouchDevice>

#include <algorithm>

namespace {

bool haveGuiApplication()
{
    // The cast yields null both for no application and for a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

namespace KcSystemInfo {

OsVersion currentOsVersion()
{
    OsVersion version;
    version.isWindows10 = false;
    version.kernelVersion = QSysInfo::kernelVersion();
    return version;
}

int buildNumber(const QString& kernelVersion)
{
    bool ok = false;
    // "10.0.17134" gives 17134, while "5.15.0-91-generic" ends in "0-91-generic" and gives 0.
    const int build = kernelVersion.split(QLatin1Char('.')).constLast().toInt(&ok);
    return ok ? build : 0;
}

int digitizerFlags()
{
    if (!haveGuiApplication())
        return 0;
    int flags = 0;
    // Kinds combine: a touch screen and a touch pad together give 3.
    for (const QTouchDevice* device : QTouchDevice::devices()) {
        if (device->type() == QTouchDevice::TouchScreen)
            flags |= kIntegratedTouch;
        else if (device->type() == QTouchDevice::TouchPad)
            flags |= kExternalTouch;
    }
    return flags;
}

int maximumTouches()
{
    if (!haveGuiApplication())
        return 0;
    int most = 0;
    for (const QTouchDevice* device : QTouchDevice::devices()) {
        // The largest device counts, not the sum: 10 and 5 points give 10.
        if (device->type() == QTouchDevice::TouchScreen || device->type() == QTouchDevice::TouchPad)
            most = std::max(most, device->maximumTouchPoints());
    }
    return most;
}

} // namespace KcSystemInfo
