/*
 * Replaces the library's connection loop with one that gives idle connections back to a pool. An
 * accepted socket enters serveConnection(), which handles requests while input is at hand; once
 * there is none, the socket is parked and later comes back through the pool's callback with its
 * remaining request allowance. The request line is read here, and each request is adjusted before
 * the library handles it.
 */
#include "kchttpserver.h"

#include "kcconnectionpool.h"
#include "kcsocketstream.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* FormContentType = "application/x-www-form-urlencoded";

} // namespace

KcHttpServer::KcHttpServer()
{
    setWorkers(CPPHTTPLIB_THREAD_POOL_COUNT);
}

void KcHttpServer::setWorkers(size_t workers)
{
    // The library calls this factory when it starts listening, so a new worker count takes effect
    // with the next run. It also deletes the pool; m_pool is only a borrowed pointer.
    new_task_queue = [this, workers] {
        auto* pool = new KcConnectionPool(workers, [this](socket_t sock, size_t left) { serveConnection(sock, left); });
        m_pool = pool;
        return pool;
    };
}

bool KcHttpServer::process_and_close_socket(socket_t sock)
{
    serveConnection(sock, keep_alive_max_count_);
    return true;
}

void KcHttpServer::serveConnection(socket_t sock, size_t requestsLeft)
{
    // Seconds and microseconds are joined into milliseconds: 5 s and 250000 us give 5250.
    const int readTimeoutMs = int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    const int writeTimeoutMs = int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    const int idleMs = int(keep_alive_timeout_sec_ * 1000);
    KcSocketStream stream(sock, readTimeoutMs, writeTimeoutMs);
    // The library invalidates its listening socket when it is stopped, which serves as the stop
    // signal here.
    const auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };

    for (size_t left = requestsLeft; left > 0; --left) {
        // Nothing more yet: the connection waits with the pool's watcher, not on this worker.
        KcConnectionPool* pool = m_pool;
        if (pool && !stream.hasPendingInput() && !stopping()) {
            // Ownership of the socket passes to the pool, hence the return that skips the closing
            // below. Passing left on keeps the request limit counting across parkings.
            pool->park(sock, left, idleMs);
            return;
        }
        const KcSocketStream::LineResult line = stream.takeRequestLine(idleMs, stopping);
        if (line == KcSocketStream::LineResult::Closed)
            break;
        if (line == KcSocketStream::LineResult::TooLong) {
            static const char refusal[] = "HTTP/1.1 414 URI Too Long\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // The array's closing null byte is not part of the reply.
            stream.write(refusal, sizeof(refusal) - 1);
            break;
        }
        bool closed = false;
        // The second argument asks the library to close after this answer, on the last allowed
        // request or during a stop. The callback adjusts the request once its headers are read.
        const bool ok = process_request(stream, left == 1 || stopping(), closed, [&stream](httplib::Request& req) {
            if (!stream.query().empty())
                httplib::detail::parse_query_text(stream.query(), req.params);
            // Answers are a few bytes on a near network: compressing one costs a compressor's set-up
            // (hundreds of kilobytes) per answer. Uncompressed answers are always acceptable.
            const auto encodings = req.headers.equal_range("Accept-Encoding");
            req.headers.erase(encodings.first, encodings.second);
            // The library parses forms itself only up to 8 kB; the handlers parse them instead.
            const std::string type = req.get_header_value("Content-Type");
            // Only the start is compared, so a type followed by "; charset=UTF-8" matches too; the
            // replacement drops that suffix.
            if (type.compare(0, std::char_traits<char>::length(FormContentType), FormContentType) == 0) {
                const auto range = req.headers.equal_range("Content-Type");
                req.headers.erase(range.first, range.second);
                req.headers.emplace("Content-Type", FormBodyContentType);
            }
        });
        if (!ok || closed)
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}
