#include "kchttpserver.h"

#include "kcsocketstream.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* FormContentType = "application/x-www-form-urlencoded";

} // namespace

bool KcHttpServer::process_and_close_socket(socket_t sock)
{
    const int readTimeoutMs = int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    const int writeTimeoutMs = int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    const int idleMs = int(keep_alive_timeout_sec_ * 1000);
    KcSocketStream stream(sock, readTimeoutMs, writeTimeoutMs);
    const auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };

    bool ok = true;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        const KcSocketStream::LineResult line = stream.takeRequestLine(idleMs, stopping);
        if (line == KcSocketStream::LineResult::Closed)
            break;
        if (line == KcSocketStream::LineResult::TooLong) {
            static const char refusal[] = "HTTP/1.1 414 URI Too Long\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            stream.write(refusal, sizeof(refusal) - 1);
            ok = false;
            break;
        }
        bool closed = false;
        ok = process_request(stream, left == 1 || stopping(), closed, [&stream](httplib::Request& req) {
            if (!stream.query().empty())
                httplib::detail::parse_query_text(stream.query(), req.params);
            // The library parses forms itself only up to 8 kB; the handlers parse them instead.
            const std::string type = req.get_header_value("Content-Type");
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
    return ok;
}
