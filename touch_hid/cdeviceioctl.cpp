/*
 * Forwards every call to the control device opened in the constructor, and adds only the handling
 * of optional byte counts and the overlapped check.
 */
#include "cdeviceioctl.h"

#include "ikcfilterdriver.h"
#include "touchportlayers.h"
#include "touchportlog.h"
#include "touchwidestring.h"

CDeviceIoctl::CDeviceIoctl(const wchar_t* path, bool overlapped)
    : m_device(TouchPortLayers::filterDriver().openControlDevice(TouchWideString::toQString(path), overlapped))
    , m_overlapped(overlapped)
{
    qCDebug(lcTouchPort) << "In CDeviceIoctl::CDeviceIoctl , m_hDevice:  "
                         << (m_device->isOpen() ? static_cast<void*>(m_device.get()) : nullptr);
}

// Defined here because the header only declares IKcControlDevice, and deleting it needs the full
// type.
CDeviceIoctl::~CDeviceIoctl() = default;

bool CDeviceIoctl::control(unsigned code, const void* in, unsigned inSize, void* out, unsigned outSize,
                           unsigned* bytesReturned)
{
    // A local count lets the caller pass null for bytesReturned.
    quint32 bytes = 0;
    const bool ok = m_device->control(code, in, inSize, out, outSize, &bytes);
    if (bytesReturned)
        *bytesReturned = bytes;
    return ok;
}

bool CDeviceIoctl::waitOverlapped(unsigned milliseconds, unsigned* bytes)
{
    quint32 count = 0;
    // A handle not opened as overlapped returns false at once, with no wait and a count of 0.
    const bool done = m_overlapped && m_device->waitOverlapped(milliseconds, &count);
    if (bytes)
        *bytes = done ? count : 0;
    return done;
}

int CDeviceIoctl::lastError() const
{
    return m_device->lastError();
}
