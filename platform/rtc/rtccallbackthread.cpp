/*
 * Feeds a queue of tasks to one worker thread. post() appends under the mutex and wakes the
 * worker, run() takes the front task, and stop() raises a flag, after which the queue is empty and
 * later posts are ignored.
 */
#include "rtccallbackthread.h"

#include <pthread.h>

namespace kcrtc {

RtcCallbackThread::RtcCallbackThread()
    : m_thread([this] { run(); })
{
    // Linux refuses thread names longer than 15 characters; this one has 14.
    pthread_setname_np(m_thread.native_handle(), "kcrtc-callback");
}

RtcCallbackThread::~RtcCallbackThread()
{
    stop();
}

void RtcCallbackThread::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void RtcCallbackThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_one();
    if (!m_thread.joinable())
        return;
    if (isCurrent())
        m_thread.detach(); // released from inside a callback: the loop ends on its own
    else
        m_thread.join();
}

void RtcCallbackThread::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_stopping)
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // The task runs unlocked, so it may itself call post().
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace kcrtc
