#pragma once

#include "touchport_global.h"

class IKcFilterDriver;
class IKcDriverService;
class IKcDeviceProperties;
class IKcRawInput;

// The platform layers the readers use: this machine's by default; tests put fakes in their
// place before they create a reader (null restores the default).
class TOUCHPORT_EXPORT TouchPortLayers
{
public:
    static IKcFilterDriver& filterDriver();
    static IKcDriverService& driverService();
    static IKcDeviceProperties& deviceProperties();
    static IKcRawInput& rawInput();

    static void setFilterDriver(IKcFilterDriver* layer);
    static void setDriverService(IKcDriverService* layer);
    static void setDeviceProperties(IKcDeviceProperties* layer);
    static void setRawInput(IKcRawInput* layer);
};
