/*
 * Gives the test's side of the raw input: it sets the device list, queues input and reads back
 * what the loops did. Loops made here share its state block, and one condition variable signals
 * both queued input and loops starting or ending.
 */
#include "kcfakerawinput.h"

#include "kcfakerawinputloop.h"

#include <chrono>

KcFakeRawInput::KcFakeRawInput()
    : m_state(std::make_shared<State>())
{
}

// Appends to *devices rather than replacing it, so entries already there stay.
bool KcFakeRawInput::deviceList(QVector<KcRawHidDevice>* devices)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->listCalls;
    *devices += m_state->devices;
    return true;
}

std::unique_ptr<IKcRawInputLoop> KcFakeRawInput::createLoop()
{
    return std::make_unique<KcFakeRawInputLoop>(m_state);
}

void KcFakeRawInput::setDevices(const QVector<KcRawHidDevice>& devices)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->devices = devices;
}

int KcFakeRawInput::listCalls() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->listCalls;
}

QVector<KcFakeRawInput::Registration> KcFakeRawInput::registrations() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->registrations;
}

bool KcFakeRawInput::waitForRuns(int count, int milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // Counts entries into run(), including loops that have since ended; use isRunning for the
    // present state.
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [&] { return m_state->runs >= count; });
}

bool KcFakeRawInput::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->running;
}

void KcFakeRawInput::deliver(const QByteArray& reports, int count, int size)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // The queue holds input until a loop takes it, so a test may deliver before run() starts.
        m_state->inputs.enqueue({reports, count, size});
    }
    m_state->changed.notify_all();
}
