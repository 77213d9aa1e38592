/*
 * Shares one table of idle sockets between the workers that park them and a single watcher thread
 * that waits on epoll. A socket is owned by either the table or a worker job: parking hands it
 * over, and readiness takes it out before a job is queued. The mutex guards the table and the
 * epoll descriptor's closing, so parking during shutdown closes the socket instead of losing it.
 */
#include "kcconnectionpool.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// How often the watcher looks for expired connections and for the end of serving.
constexpr int WatchSliceMs = 100;
constexpr int MaxEventsPerWait = 256;

void closeSocket(socket_t sock)
{
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

} // namespace

// The watcher starts in the body, once all members it uses exist. Without epoll there is no
// watcher and park() closes each connection at once, so requests are still served.
KcConnectionPool::KcConnectionPool(size_t workers, Resume resume)
    : m_workers(workers)
    , m_resume(std::move(resume))
    , m_epoll(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0)
        std::perror("classroom-services: connections are closed after each request; epoll_create1");
    else
        m_watcher = std::thread([this] { watch(); });
}

KcConnectionPool::~KcConnectionPool()
{
    shutdown();
}

void KcConnectionPool::enqueue(std::function<void()> fn)
{
    m_workers.enqueue(std::move(fn));
}

// The order matters. The watcher is joined first, so it can neither use the closed descriptor nor
// queue more work; the workers end last, and a job still running may call park(), which then just
// closes its socket. A repeated call, such as the destructor's, returns at once.
void KcConnectionPool::shutdown()
{
    if (m_stopping.exchange(true))
        return;
    if (m_watcher.joinable())
        m_watcher.join();
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        for (const auto& parked : m_parked)
            closeSocket(parked.first);
        m_parked.clear();
        if (m_epoll >= 0)
            ::close(m_epoll);
        m_epoll = -1;
    }
    m_workers.shutdown();
}

void KcConnectionPool::park(socket_t sock, size_t requestsLeft, int idleMs)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    if (m_epoll < 0 || m_stopping) {
        closeSocket(sock);
        return;
    }
    // Entry and registration happen under one lock, so the watcher cannot see the event before the
    // entry exists.
    m_parked[sock] = Parked{requestsLeft, std::chrono::steady_clock::now() + std::chrono::milliseconds(idleMs)};
    epoll_event event{};
    // EPOLLRDHUP also wakes the watcher when the peer closes. EPOLLONESHOT reports a socket once,
    // so pending bytes do not raise it again.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = sock;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, sock, &event) != 0) {
        m_parked.erase(sock);
        closeSocket(sock);
    }
}

void KcConnectionPool::watch()
{
    std::vector<epoll_event> events(MaxEventsPerWait);
    auto nextSweep = std::chrono::steady_clock::now();
    while (!m_stopping) {
        const int ready = ::epoll_wait(m_epoll, events.data(), int(events.size()), WatchSliceMs);
        for (int i = 0; i < ready; ++i) {
            const socket_t sock = events[size_t(i)].data.fd;
            size_t left = 0;
            {
                std::lock_guard<std::mutex> locker(m_mutex);
                const auto found = m_parked.find(sock);
                if (found == m_parked.end())
                    continue;
                left = found->second.requestsLeft;
                // Taken out of both table and epoll before the job is queued, since the job may
                // park the same descriptor again and EPOLL_CTL_ADD fails for one still registered.
                m_parked.erase(found);
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, sock, nullptr);
            }
            m_workers.enqueue([this, sock, left] { m_resume(sock, left); });
        }
        // Once per slice, not per wake-up: a busy server wakes the watcher constantly.
        const auto now = std::chrono::steady_clock::now();
        // Runs after the ready sockets are handled, so one taken out in this pass is not closed as
        // expired. With 100 ms slices an idle connection can outlast its deadline by up to about
        // 200 ms.
        if (now >= nextSweep) {
            closeExpired();
            nextSweep = now + std::chrono::milliseconds(WatchSliceMs);
        }
    }
}

void KcConnectionPool::closeExpired()
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> locker(m_mutex);
    for (auto it = m_parked.begin(); it != m_parked.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->first, nullptr);
        closeSocket(it->first);
        it = m_parked.erase(it);
    }
}
