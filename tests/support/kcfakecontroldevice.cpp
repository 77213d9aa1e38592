/*
 * Answers control requests from state shared with the fake driver and the test. An open handle
 * records each request first, then answers it at once from the preset answers, or, for a trace
 * read on an overlapped handle, leaves it pending until waitOverlapped copies a released trace
 * into the caller's buffer. The state's mutex guards what is shared; the pending buffer belongs to
 * this handle.
 */
#include "kcfakecontroldevice.h"

#include <chrono>
#include <cstring>

namespace {

constexpr quint32 ReadTraceCode = 0x0F596006;
constexpr int ErrorGenFailure = 31;

} // namespace

KcFakeControlDevice::KcFakeControlDevice(std::shared_ptr<KcFakeFilterDriver::State> state, bool overlapped)
    : m_state(std::move(state))
    , m_overlapped(overlapped)
{
    // Whether the handle is open is settled here: a later setPresent affects new handles only. The
    // destructor lowers the count only when this raised it.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_open = m_state->present;
    if (m_open)
        ++m_state->openDevices;
}

KcFakeControlDevice::~KcFakeControlDevice()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_open)
        --m_state->openDevices;
}

bool KcFakeControlDevice::isOpen() const
{
    return m_open;
}

bool KcFakeControlDevice::control(quint32 code, const void* in, quint32 inSize, void* out, quint32 outSize,
                                  quint32* bytesReturned)
{
    *bytesReturned = 0;
    if (!m_open) {
        m_lastError = ErrorInvalidHandle;
        return false;
    }
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->controls.append({code, QByteArray(static_cast<const char*>(in), in ? int(inSize) : 0), m_overlapped});
    // Only the pointer is kept, so the caller's buffer must stay valid until waitOverlapped has
    // filled it.
    if (code == ReadTraceCode && m_overlapped) {
        m_pendingOut = out;
        m_pendingSize = outSize;
        ++m_state->pendingReads;
        m_state->changed.notify_all();
        m_lastError = ErrorIoPending;
        return false;
    }
    if (!m_state->answers.contains(code)) {
        m_lastError = ErrorGenFailure;
        return false;
    }
    const QByteArray answer = m_state->answers.value(code);
    // A short buffer truncates without failing: a 10-byte answer with outSize 4 copies and reports
    // 4.
    const quint32 count = qMin<quint32>(outSize, quint32(answer.size()));
    if (count)
        std::memcpy(out, answer.constData(), count);
    *bytesReturned = count;
    return true;
}

int KcFakeControlDevice::lastError() const
{
    return m_lastError;
}

bool KcFakeControlDevice::waitOverlapped(quint32 milliseconds, quint32* bytes)
{
    *bytes = 0;
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (!m_pendingOut)
        return false;
    // A trace released before this call is taken at once. A timeout leaves the read pending, so a
    // later call can still complete it.
    if (!m_state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [&] { return !m_state->traces.isEmpty(); }))
        return false;
    const QByteArray trace = m_state->traces.dequeue();
    const quint32 count = qMin<quint32>(m_pendingSize, quint32(trace.size()));
    std::memcpy(m_pendingOut, trace.constData(), count);
    m_pendingOut = nullptr;
    *bytes = count;
    return true;
}
