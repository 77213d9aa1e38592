/*
 * Lists the cameras and reads or sets the current one through the shared device registry. The
 * enumerate, set and get calls first go through RtcCallLog, whose record() can return a nonzero
 * fault that ends the call before the registry is touched.
 */
#include "rtcvideodevicemanager.h"

#include "rtccalllog.h"
#include "rtcdevicecollection.h"

#include <cstring>

namespace kcrtc {

RtcVideoDeviceManager::RtcVideoDeviceManager(std::shared_ptr<RtcDeviceRegistry> registry)
    : m_registry(std::move(registry))
{
}

IDeviceCollection* RtcVideoDeviceManager::enumerateVideoDevices()
{
    if (RtcCallLog::instance().record("IVideoDeviceManager::enumerateVideoDevices"))
        return nullptr;
    return new RtcDeviceCollection(m_registry, RtcDeviceRegistry::Video);
}

int RtcVideoDeviceManager::setDevice(const char* id)
{
    if (int fault = RtcCallLog::instance().record("IVideoDeviceManager::setDevice", {rtcArg(id)}))
        return fault;
    if (!id)
        return ErrInvalidArgument;
    return m_registry->setCurrent(RtcDeviceRegistry::Video, QString::fromUtf8(id));
}

int RtcVideoDeviceManager::getDevice(char id[kMaxDeviceIdLength])
{
    if (int fault = RtcCallLog::instance().record("IVideoDeviceManager::getDevice"))
        return fault;
    if (!id)
        return ErrInvalidArgument;
    // Cut to kMaxDeviceIdLength - 1 bytes so that the zero fill below leaves a terminator after
    // the longest id.
    const QByteArray current = m_registry->current(RtcDeviceRegistry::Video).toUtf8().left(kMaxDeviceIdLength - 1);
    std::memset(id, 0, kMaxDeviceIdLength);
    std::memcpy(id, current.constData(), size_t(current.size()));
    // With no current camera the caller gets an empty string along with ErrNotReady.
    return current.isEmpty() ? ErrNotReady : ErrOk;
}

void RtcVideoDeviceManager::release()
{
    delete this;
}

} // namespace kcrtc
