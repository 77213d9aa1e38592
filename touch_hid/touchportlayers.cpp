/*
 * Gives the readers their access to the platform through four replaceable layers. Each getter
 * returns the layer that was set, or else a built-in Linux one.
 */
#include "touchportlayers.h"

#include "kchidrawinput.h"
#include "kclinuxdriverservice.h"
#include "kclinuxfilterdriver.h"
#include "kcsysfsdeviceproperties.h"

#include <atomic>

namespace {

// Atomic, so a layer can be set on one thread while another looks it up.
std::atomic<IKcFilterDriver*> g_filterDriver{nullptr};
std::atomic<IKcDriverService*> g_driverService{nullptr};
std::atomic<IKcDeviceProperties*> g_deviceProperties{nullptr};
std::atomic<IKcRawInput*> g_rawInput{nullptr};

} // namespace

IKcFilterDriver& TouchPortLayers::filterDriver()
{
    // Built on the first call, even when another layer is set, and kept until the program ends.
    static KcLinuxFilterDriver linuxLayer;
    IKcFilterDriver* layer = g_filterDriver.load();
    return layer ? *layer : linuxLayer;
}

IKcDriverService& TouchPortLayers::driverService()
{
    static KcLinuxDriverService linuxLayer;
    IKcDriverService* layer = g_driverService.load();
    return layer ? *layer : linuxLayer;
}

IKcDeviceProperties& TouchPortLayers::deviceProperties()
{
    static KcSysfsDeviceProperties linuxLayer;
    IKcDeviceProperties* layer = g_deviceProperties.load();
    return layer ? *layer : linuxLayer;
}

IKcRawInput& TouchPortLayers::rawInput()
{
    static KcHidrawInput linuxLayer;
    IKcRawInput* layer = g_rawInput.load();
    return layer ? *layer : linuxLayer;
}

void TouchPortLayers::setFilterDriver(IKcFilterDriver* layer)
{
    // Only the pointer is stored: the caller keeps ownership, and null brings back the built-in
    // layer. References handed out earlier still point to the old layer, so it must outlive their
    // use.
    g_filterDriver = layer;
}

void TouchPortLayers::setDriverService(IKcDriverService* layer)
{
    g_driverService = layer;
}

void TouchPortLayers::setDeviceProperties(IKcDeviceProperties* layer)
{
    g_deviceProperties = layer;
}

void TouchPortLayers::setRawInput(IKcRawInput* layer)
{
    g_rawInput = layer;
}
