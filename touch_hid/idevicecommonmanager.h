#pragma once

#include "ihidreader.h"
#include "touchport_global.h"

// What both readers share beyond the client's interface: the body of their reader thread.
class TOUCHPORT_EXPORT IDeviceCommonManager : public IHidReader
{
public:
    virtual void TraceBufRead() = 0;
};
