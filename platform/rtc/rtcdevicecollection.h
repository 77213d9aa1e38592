/*
 * Hands out devices by index from a list held by the collection, and passes a selection back to
 * the registry.
 */
#pragma once

#include "idevicemanagers.h"
#include "rtcdeviceregistry.h"

#include <memory>

namespace kcrtc {

// A snapshot of one kind of device, taken at enumeration.
class RtcDeviceCollection final : public IDeviceCollection
{
public:
    RtcDeviceCollection(std::shared_ptr<RtcDeviceRegistry> registry, RtcDeviceRegistry::Kind kind);

    int getCount() override;
    int getDevice(int index, char name[kMaxDeviceIdLength], char id[kMaxDeviceIdLength]) override;
    int setDevice(const char* id) override;
    void release() override;

private:
    // Must stay before m_devices: the constructor fills that list through this member.
    std::shared_ptr<RtcDeviceRegistry> m_registry;
    RtcDeviceRegistry::Kind m_kind;
    QList<RtcDevice> m_devices;
};

} // namespace kcrtc
