/*
 * Runs on the caller's thread, passing queued input to the handler in order until postQuit, which
 * another thread or the handler itself may call.
 */
#include "kcfakerawinputloop.h"

KcFakeRawInputLoop::KcFakeRawInputLoop(std::shared_ptr<KcFakeRawInput::State> state)
    : m_state(std::move(state))
{
}

bool KcFakeRawInputLoop::create()
{
    return true;
}

bool KcFakeRawInputLoop::registerDevices(const QVector<UsagePair>& pairs, bool sink)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // An empty list is refused, yet the attempt is still recorded with its false result.
    const bool result = !pairs.isEmpty();
    m_state->registrations.append({pairs, sink, result});
    return result;
}

bool KcFakeRawInputLoop::registerDevice(quint16 usagePage, quint16 usage, bool on)
{
    return registerDevices({UsagePair(usagePage, usage)}, on);
}

void KcFakeRawInputLoop::run(const InputHandler& onInput)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    ++m_state->runs;
    m_state->running = true;
    m_state->changed.notify_all();
    for (;;) {
        m_state->changed.wait(lock, [&] { return m_quit || !m_state->inputs.isEmpty(); });
        // Quit wins over waiting input, which stays queued in the shared state for another loop. A
        // quit posted before run() ends it before any delivery.
        if (m_quit)
            break;
        const KcFakeRawInput::Input input = m_state->inputs.dequeue();
        // The handler runs unlocked, so it can call postQuit or the fake's methods without
        // deadlocking on the mutex.
        lock.unlock();
        onInput(input.reports, input.count, input.size);
        lock.lock();
    }
    m_state->running = false;
    m_state->changed.notify_all();
}

void KcFakeRawInputLoop::postQuit()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_quit = true;
    }
    m_state->changed.notify_all();
}
