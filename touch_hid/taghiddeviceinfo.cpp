/*
 * Builds a display text for a raw-input device, preferring its path to its ids, and frees its
 * strings.
 */
#include "taghiddeviceinfo.h"

#include "touchwidestring.h"

#include <QString>

namespace {

QString hex4(quint32 value)
{
    // Pads to four digits without cutting longer values: 0x1ab gives "01AB" and 0x12345 gives
    // "12345".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::wstring tagHidDeviceInfo::Format() const
{
    return QStringLiteral("VID_%1&PID_%2&VERSIONID_%3&UP_%4&U_%5")
        .arg(hex4(vendorId), hex4(productId), hex4(versionNumber), hex4(usagePage), hex4(usage))
        .toStdWString();
}

std::wstring tagHidDeviceInfo::ToString() const
{
    if (TouchWideString::isSet(devicePath))
        return std::wstring(devicePath);
    return Format();
}

void tagHidDeviceInfo::Release()
{
    // Copies share these pointers, so release one copy only.
    TouchWideString::release(&devicePath);
    TouchWideString::release(&pdoName);
    TouchWideString::release(&hardwareId);
    TouchWideString::release(&description);
    TouchWideString::release(&instanceId);
}
