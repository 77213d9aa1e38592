/*
 * Puts a buffer between a connected socket and the HTTP library, so that the request line can be
 * inspected and shortened before the library reads it. fill() appends received bytes to m_buffer,
 * and m_pos marks how far they have been consumed. takeRequestLine() runs before each request is
 * parsed: it waits for the line, moves the query into m_query and leaves the rest unread for
 * read(). The socket is not closed here.
 */
#include "kcsocketstream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int StopCheckSliceMs = 100;
constexpr size_t ReadChunk = 64 * 1024;

// For an address family other than IPv4 and IPv6, ip becomes empty and port keeps its value.
void addressOf(const sockaddr_storage& addr, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        port = ntohs(in6->sin6_port);
    }
    ip = text;
}

} // namespace

KcSocketStream::KcSocketStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
    : m_sock(sock)
    , m_readTimeoutMs(readTimeoutMs)
    , m_writeTimeoutMs(writeTimeoutMs)
{
}

// True also when the peer has hung up or the socket has failed; the recv() that follows then
// reports it. A signal restarts the wait with the full timeout.
bool KcSocketStream::waitReadable(int timeoutMs) const
{
    pollfd pfd{m_sock, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&pfd, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

bool KcSocketStream::is_readable() const
{
    // Buffered bytes come first, because poll() knows nothing of data already taken from the
    // socket.
    return m_pos < m_buffer.size() || waitReadable(m_readTimeoutMs);
}

bool KcSocketStream::is_writable() const
{
    pollfd pfd{m_sock, POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&pfd, 1, m_writeTimeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && !(pfd.revents & (POLLERR | POLLHUP | POLLNVAL));
}

// False means that the peer closed the connection or that recv() failed. Callers wait for
// readability first, so that recv() does not block past their timeout.
bool KcSocketStream::fill()
{
    // Drop what was consumed before the buffer grows further.
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > ReadChunk) {
        // Erasing moves the unread rest to the front, so it is put off until more than 64 KB have
        // been consumed.
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    char chunk[ReadChunk];
    ssize_t n;
    do {
        n = ::recv(m_sock, chunk, sizeof(chunk), 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    m_buffer.append(chunk, size_t(n));
    return true;
}

// Returns -1 when the wait fails or times out, 0 when the connection ended, and otherwise what is
// buffered, which may be less than size.
ssize_t KcSocketStream::read(char* ptr, size_t size)
{
    if (m_pos >= m_buffer.size()) {
        if (!waitReadable(m_readTimeoutMs))
            return -1;
        if (!fill())
            return 0;
    }
    const size_t n = std::min(size, m_buffer.size() - m_pos);
    std::memcpy(ptr, m_buffer.data() + m_pos, n);
    m_pos += n;
    return ssize_t(n);
}

ssize_t KcSocketStream::write(const char* ptr, size_t size)
{
    if (!is_writable())
        return -1;
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the process. The result may be less than size.
        n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

void KcSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, ip, port);
}

void KcSocketStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, ip, port);
}

KcSocketStream::LineResult KcSocketStream::takeRequestLine(int idleMs, const std::function<bool()>& stopRequested)
{
    m_query.clear();
    // Idle between requests: wait in slices so that a stopping server is noticed.
    int waited = 0;
    // Skipped when the next request is already buffered. With idleMs 250 the connection closes
    // after the third slice, at 300 ms; a stop request is noticed after about one slice.
    while (m_pos >= m_buffer.size()) {
        if (stopRequested())
            return LineResult::Closed;
        if (waitReadable(StopCheckSliceMs)) {
            if (!fill())
                return LineResult::Closed;
            break;
        }
        waited += StopCheckSliceMs;
        if (waited >= idleMs)
            return LineResult::Closed;
    }

    size_t end;
    // The search starts again from m_pos after each fill(), which may have shifted the buffer and
    // made older offsets invalid.
    while ((end = m_buffer.find('\n', m_pos)) == std::string::npos) {
        if (m_buffer.size() - m_pos > MaxRequestLine)
            return LineResult::TooLong;
        if (stopRequested() || !waitReadable(m_readTimeoutMs) || !fill())
            return LineResult::Closed;
    }

    // "METHOD TARGET VERSION": anything else is left for the library to refuse.
    const std::string line = m_buffer.substr(m_pos, end - m_pos);
    // The outermost spaces delimit the target. With a single space both searches find the same
    // one, and the line stays as it is.
    const size_t firstSpace = line.find(' ');
    const size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace == firstSpace)
        return LineResult::Ready;
    const std::string target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const size_t mark = target.find('?');
    if (mark == std::string::npos)
        return LineResult::Ready;

    // For "GET /a?x=1 HTTP/1.1" the query becomes "x=1" and the buffered line "GET /a HTTP/1.1".
    // The line ending survives, as "\r" belongs to the copied tail and "\n" lies outside the
    // replaced range. m_pos does not move, so read() delivers the shortened line.
    m_query = target.substr(mark + 1);
    const std::string shortened = line.substr(0, firstSpace + 1) + target.substr(0, mark) + line.substr(lastSpace);
    m_buffer.replace(m_pos, end - m_pos, shortened);
    return LineResult::Ready;
}
