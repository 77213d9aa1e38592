#pragma once

#include "ikccontroldevice.h"
#include "kcusbfilter_global.h"

// A control device that could not be opened: every control fails with an invalid handle.
class KCUSBFILTER_EXPORT KcAbsentControlDevice : public IKcControlDevice
{
public:
    bool isOpen() const override;
    bool control(quint32 code, const void* in, quint32 inSize, void* out, quint32 outSize,
                 quint32* bytesReturned) override;
    int lastError() const override;
    bool waitOverlapped(quint32 milliseconds, quint32* bytes) override;
};
