/*
 * Declares the camera front of a device registry, held by shared_ptr so that the registry stays
 * alive as long as a manager uses it.
 */
#pragma once

#include "idevicemanagers.h"
#include "rtcdeviceregistry.h"

#include <memory>

namespace kcrtc {

// Cameras of the local engine.
class RtcVideoDeviceManager final : public IVideoDeviceManager
{
public:
    explicit RtcVideoDeviceManager(std::shared_ptr<RtcDeviceRegistry> registry);

    IDeviceCollection* enumerateVideoDevices() override;
    int setDevice(const char* id) override;
    int getDevice(char id[kMaxDeviceIdLength]) override;
    // Deletes the object, so it must come from new.
    void release() override;

private:
    std::shared_ptr<RtcDeviceRegistry> m_registry;
};

} // namespace kcrtc
