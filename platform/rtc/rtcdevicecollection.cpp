/*
 * Serves the device list copied from the registry when the collection was made, so indexes and the
 * count stay put while it lives. getDevice() and setDevice() record themselves in RtcCallLog first
 * and return a fault set there before doing anything else.
 */
#include "rtcdevicecollection.h"

#include "rtccalllog.h"

#include <cstring>

namespace kcrtc {

namespace {

void copyText(char* out, const QString& text)
{
    // Cut to leave room for the zero byte. The whole buffer is zeroed next, so callers must pass
    // kMaxDeviceIdLength bytes even for short texts.
    const QByteArray bytes = text.toUtf8().left(kMaxDeviceIdLength - 1);
    std::memset(out, 0, kMaxDeviceIdLength);
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
}

} // namespace

RtcDeviceCollection::RtcDeviceCollection(std::shared_ptr<RtcDeviceRegistry> registry,
                                         RtcDeviceRegistry::Kind kind)
    : m_registry(std::move(registry))
    , m_kind(kind)
    , m_devices(m_registry->devices(kind))
{
}

int RtcDeviceCollection::getCount()
{
    return m_devices.size();
}

int RtcDeviceCollection::getDevice(int index, char name[kMaxDeviceIdLength], char id[kMaxDeviceIdLength])
{
    if (int fault = RtcCallLog::instance().record("IDeviceCollection::getDevice", {rtcArg(index)}))
        return fault;
    if (index < 0 || index >= m_devices.size() || !name || !id)
        return ErrInvalidArgument;
    copyText(name, m_devices.at(index).name);
    copyText(id, m_devices.at(index).id);
    return ErrOk;
}

int RtcDeviceCollection::setDevice(const char* id)
{
    if (int fault = RtcCallLog::instance().record("IDeviceCollection::setDevice", {rtcArg(id)}))
        return fault;
    if (!id)
        return ErrInvalidArgument;
    return m_registry->setCurrent(m_kind, QString::fromUtf8(id));
}

void RtcDeviceCollection::release()
{
    // Needs an object made with new, and no use of it afterwards.
    delete this;
}

} // namespace kcrtc
