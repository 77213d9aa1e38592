/*
 * Declares a handle that holds its driver's state by shared pointer, so it can be used after the
 * driver object is gone.
 */
#pragma once

#include "ikccontroldevice.h"
#include "kcfakefilterdriver.h"

#include <memory>

// One handle on the fake filter driver's control device.
class KcFakeControlDevice : public IKcControlDevice
{
public:
    KcFakeControlDevice(std::shared_ptr<KcFakeFilterDriver::State> state, bool overlapped);
    ~KcFakeControlDevice() override;

    bool isOpen() const override;
    bool control(quint32 code, const void* in, quint32 inSize, void* out, quint32 outSize,
                 quint32* bytesReturned) override;
    int lastError() const override;
    bool waitOverlapped(quint32 milliseconds, quint32* bytes) override;

private:
    std::shared_ptr<KcFakeFilterDriver::State> m_state;
    bool m_overlapped;
    bool m_open;
    int m_lastError = 0;
    // Buffer of the trace read in flight; null means none is pending, and waitOverlapped then
    // returns false without waiting.
    void* m_pendingOut = nullptr;
    quint32 m_pendingSize = 0;
};
