/*
 * Gives the searcher interface its parentless constructor and its destructor.
 */
#include "ikcdevicenotice.h"

IKcDeviceNotice::IKcDeviceNotice()
    : QObject(nullptr)
{
}

IKcDeviceNotice::~IKcDeviceNotice() = default;
