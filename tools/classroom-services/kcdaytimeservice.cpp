/*
 * Answers each TCP connection with one line giving the current UTC time. start() binds and listens
 * on the caller's thread, so that a failure can be reported at once, and then leaves the socket to
 * a thread running serve(). stop() raises a flag, wakes that thread, waits for it and only then
 * releases the socket; the destructor relies on the same path.
 */
#include "kcdaytimeservice.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Modified Julian Day of 1970-01-01.
constexpr qint64 MjdOfUnixEpoch = 40587;
constexpr int ListenBacklog = 16;

} // namespace

KcDaytimeService::~KcDaytimeService()
{
    stop();
}

int KcDaytimeService::start(const QString& address, int port, QString* error)
{
    sockaddr_storage storage{};
    socklen_t size = 0;
    const QByteArray host = address.toLatin1();
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // The text itself picks the address family, IPv4 first and then IPv6. Host names are not
    // looked up, so "localhost" ends in the error branch.
    if (inet_pton(AF_INET, host.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(port));
        size = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(port));
        size = sizeof(sockaddr_in6);
    } else {
        *error = QStringLiteral("the Daytime service needs an IP address, not \"%1\"").arg(address);
        return 0;
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr*>(&storage), size) != 0 || ::listen(fd, ListenBacklog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
        *error = QStringLiteral("the Daytime service cannot listen on %1:%2: %3")
                     .arg(address)
                     .arg(port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    // Both members are set before the thread exists because serve() reads them at once. Call
    // stop() before another start(): assigning to a thread that is still joinable ends the
    // program.
    m_listener = fd;
    m_stopping = false;
    m_thread = std::thread([this] { serve(); });
    // getsockname() has rewritten storage by now, so a requested port 0 comes back as the port the
    // system picked.
    return ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
}

void KcDaytimeService::stop()
{
    if (m_listener < 0)
        return;
    m_stopping = true;
    // Wakes the blocked accept().
    ::shutdown(m_listener, SHUT_RDWR);
    // The join comes before close(); otherwise the descriptor number could be reused while serve()
    // still accepts on it.
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
    m_listener = -1;
}

void KcDaytimeService::serve()
{
    while (!m_stopping) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // An interrupted call or a client that gave up early spoils one attempt only; other
            // errors, including the one shutdown() causes, end the thread.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        const QByteArray reply = replyFor(QDateTime::currentDateTimeUtc());
        // One short line: the socket's buffer takes it whole; a client gone early is no matter.
        if (::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) < 0)
            std::fprintf(stderr, "classroom-services: Daytime reply not sent: %s\n", std::strerror(errno));
        ::close(client);
    }
}

QByteArray KcDaytimeService::replyFor(const QDateTime& utc)
{
    const QDateTime moment = utc.toUTC();
    // For 2000-01-01, 10957 days after the epoch, this gives 40587 + 10957 = 51544.
    const qint64 mjd = MjdOfUnixEpoch + QDate(1970, 1, 1).daysTo(moment.date());
    // The usual reply starts with an empty line; no summer time (00), no leap second (0),
    // healthy (0), no advance (0.0).
    return "\n" + QByteArray::number(mjd) + ' ' + moment.toString(QStringLiteral("yy-MM-dd hh:mm:ss")).toLatin1()
           + " 00 0 0 0.0 UTC(KC) *\n";
}
