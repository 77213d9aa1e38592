#pragma once

#include "kcfinddevice_global.h"
#include "kcdiscoverysettings.h"

class IKcDeviceNotice;
class IKcDeviceListen;

// Entry point of the LAN discovery library: each factory returns a new object without parent
// that the caller owns and deletes.
class KCFINDDEVICE_EXPORT KcFindDevice
{
public:
    static IKcDeviceNotice* getDeviceNotice();
    static IKcDeviceListen* getDeviceListen();

    // The same on other addresses and ports (tests keep everything on loopback).
    static IKcDeviceNotice* getDeviceNotice(const KcDiscoverySettings& settings);
    static IKcDeviceListen* getDeviceListen(const KcDiscoverySettings& settings);
};
