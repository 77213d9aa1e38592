#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kcrtc {

// The engine's callback thread: runs posted event-handler calls one after another, in order.
class RtcCallbackThread
{
public:
    RtcCallbackThread();
    ~RtcCallbackThread();

    void post(std::function<void()> task);
    // Drops what is still queued and ends the thread; no task runs after it returns.
    void stop();
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }
    std::thread::id id() const { return m_thread.get_id(); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kcrtc
