/*
 * Creates searchers and responders behind their interfaces. Their constructors bind the UDP
 * socket, so the object can receive as soon as it is returned.
 */
#include "kcfinddevice.h"

#include "kcdevicelisten.h"
#include "kcdevicenotice.h"

IKcDeviceNotice* KcFindDevice::getDeviceNotice()
{
    return new KcDeviceNotice();
}

IKcDeviceListen* KcFindDevice::getDeviceListen()
{
    return new KcDeviceListen();
}

IKcDeviceNotice* KcFindDevice::getDeviceNotice(const KcDiscoverySettings& settings)
{
    return new KcDeviceNotice(settings);
}

IKcDeviceListen* KcFindDevice::getDeviceListen(const KcDiscoverySettings& settings)
{
    return new KcDeviceListen(settings);
}
