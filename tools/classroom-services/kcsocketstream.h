#pragma once

#include <httplib.h>

#include <functional>
#include <string>

// One connection's bytes for cpp-httplib, taking request lines of any length: the query is cut
// off the request line before the library reads it (its compiled-in line limit is 8 kB) and kept
// here for the request's set-up.
class KcSocketStream : public httplib::Stream
{
public:
    KcSocketStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_sock; }

    // Whether bytes of a next request are buffered or can be read now, without waiting.
    bool hasPendingInput() const { return m_pos < m_buffer.size() || waitReadable(0); }

    enum class LineResult { Ready, Closed, TooLong };
    // Waits up to idleMs for the next request line (stopping early once stopRequested() says so),
    // then takes its query off. Ready: the library may read the request now.
    LineResult takeRequestLine(int idleMs, const std::function<bool()>& stopRequested);
    // The query of the current request, as it came (still percent-encoded), without the '?'.
    const std::string& query() const { return m_query; }

    // A request line longer than this is refused.
    static constexpr size_t MaxRequestLine = 16 * 1024 * 1024;

private:
    bool waitReadable(int timeoutMs) const;
    // Reads what the socket has into the buffer; false on end of stream or error.
    bool fill();

    socket_t m_sock;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    std::string m_buffer;
    size_t m_pos = 0;
    std::string m_query;
};
