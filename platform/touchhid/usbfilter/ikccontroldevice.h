#pragma once

#include "kcusbfilter_global.h"

#include <QtGlobal>

// One open handle on a driver's control device: device I/O controls and, for a handle opened
// for overlapped use, the wait for a pending control to complete.
class KCUSBFILTER_EXPORT IKcControlDevice
{
public:
    // lastError() after a control that was accepted and completes later.
    static constexpr int ErrorIoPending = 997;
    // lastError() when the handle is not open.
    static constexpr int ErrorInvalidHandle = 6;

    virtual ~IKcControlDevice();

    virtual bool isOpen() const = 0;
    // Sends one control; outSize bytes at out stay the driver's until a pending control completes.
    virtual bool control(quint32 code, const void* in, quint32 inSize, void* out, quint32 outSize,
                         quint32* bytesReturned) = 0;
    // The error of the last failed control (ErrorIoPending for a pending one).
    virtual int lastError() const = 0;
    // Waits at most milliseconds for the pending control; true with its byte count when it completed.
    virtual bool waitOverlapped(quint32 milliseconds, quint32* bytes) = 0;
};
