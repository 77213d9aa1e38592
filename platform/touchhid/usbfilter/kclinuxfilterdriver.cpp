/*
 * Answers every path with an absent device, keeping the interface's never-null promise.
 */
#include "kclinuxfilterdriver.h"

#include "kcabsentcontroldevice.h"

std::unique_ptr<IKcControlDevice> KcLinuxFilterDriver::openControlDevice(const QString&, bool)
{
    return std::make_unique<KcAbsentControlDevice>();
}
