/*
 * Fails every control and wait at once, and zeroes a byte count it is given so that callers read
 * no stale number.
 */
#include "kcabsentcontroldevice.h"

bool KcAbsentControlDevice::isOpen() const
{
    return false;
}

bool KcAbsentControlDevice::control(quint32, const void*, quint32, void*, quint32, quint32* bytesReturned)
{
    if (bytesReturned)
        *bytesReturned = 0;
    return false;
}

int KcAbsentControlDevice::lastError() const
{
    return ErrorInvalidHandle;
}

bool KcAbsentControlDevice::waitOverlapped(quint32, quint32* bytes)
{
    if (bytes)
        *bytes = 0;
    return false;
}
