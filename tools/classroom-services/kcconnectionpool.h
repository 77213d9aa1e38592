#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

// The server's worker threads, plus a watcher for kept-alive connections that wait for their next
// request. A waiting connection is parked with the watcher instead of holding a worker, so the
// workers bound the requests served at once, not the connections open: many classrooms each
// keeping connections open would otherwise take every worker and queue new connections for the
// whole keep-alive time. A parked connection that gets bytes (or is closed by its peer) goes back
// to a worker through resume; one that stays idle past its time is closed.
class KcConnectionPool : public httplib::TaskQueue
{
public:
    // resume(sock, requestsLeft) serves a parked connection again, on a worker.
    using Resume = std::function<void(socket_t sock, size_t requestsLeft)>;

    KcConnectionPool(size_t workers, Resume resume);
    ~KcConnectionPool() override;

    void enqueue(std::function<void()> fn) override;
    // Closes the parked connections, then finishes the queued work and ends the workers.
    void shutdown() override;

    // Hands an idle connection to the watcher; it is closed when nothing arrives within idleMs.
    void park(socket_t sock, size_t requestsLeft, int idleMs);

private:
    struct Parked
    {
        size_t requestsLeft;
        std::chrono::steady_clock::time_point deadline;
    };

    void watch();
    void closeExpired();

    httplib::ThreadPool m_workers;
    Resume m_resume;
    int m_epoll = -1;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::unordered_map<socket_t, Parked> m_parked;
    std::thread m_watcher;
};
