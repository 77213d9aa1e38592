/*
 * Hands out control devices that share one state block with this object, through which the test
 * presets answers and reads back what was sent. Trace reads meet the test here: a device counts
 * its read as pending and signals, waitForPendingReads sees the count, and releaseTrace queues the
 * bytes the device waits for.
 */
#include "kcfakefilterdriver.h"

#include "kcfakecontroldevice.h"

#include <chrono>
#include <thread>

KcFakeFilterDriver::KcFakeFilterDriver()
    : m_state(std::make_shared<State>())
{
}

std::unique_ptr<IKcControlDevice> KcFakeFilterDriver::openControlDevice(const QString&, bool overlapped)
{
    // The delay is read under the lock but slept without it, so that concurrent opens overlap
    // instead of queueing on the mutex.
    int delay;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        delay = m_state->openDelayMs;
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // An absent driver still yields an object, never null; callers learn of the failure from its
    // isOpen.
    return std::make_unique<KcFakeControlDevice>(m_state, overlapped);
}

void KcFakeFilterDriver::setPresent(bool present)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->present = present;
}

void KcFakeFilterDriver::setAnswer(quint32 code, const QByteArray& output)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answers.insert(code, output);
}

QVector<KcFakeFilterDriver::Control> KcFakeFilterDriver::controls() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->controls;
}

QVector<KcFakeFilterDriver::Control> KcFakeFilterDriver::controls(quint32 code) const
{
    QVector<Control> matching;
    // The other overload locks and returns a copy. Locking here as well would deadlock, as the
    // mutex is not recursive.
    for (const Control& control : controls()) {
        if (control.code == code)
            matching.append(control);
    }
    return matching;
}

void KcFakeFilterDriver::clearControls()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->controls.clear();
}

void KcFakeFilterDriver::releaseTrace(const QByteArray& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->traces.enqueue(bytes);
    }
    // Wake everyone: devices waiting for traces and tests waiting for pending reads share this
    // condition.
    m_state->changed.notify_all();
}

bool KcFakeFilterDriver::waitForPendingReads(int count, int milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // The count is not lowered when a read completes, so waiting for a second read means asking
    // for 2.
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [&] { return m_state->pendingReads >= count; });
}

void KcFakeFilterDriver::setOpenDelay(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->openDelayMs = milliseconds;
}

int KcFakeFilterDriver::openDevices() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->openDevices;
}
