#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>

class KcConnectionPool;

// cpp-httplib's server with its connection loop replaced, so that requests may carry queries and
// form bodies of any length (the packaged library refuses lines and forms above 8 kB), and so that
// a kept-alive connection waiting for its next request holds no worker (see KcConnectionPool).
// A form body reaches the handlers with the Content-Type FormBodyContentType; the query is in
// req.params as usual.
class KcHttpServer : public httplib::Server
{
public:
    static constexpr const char* FormBodyContentType = "application/vnd.kc.form-urlencoded";

    KcHttpServer();

    // How many requests are served at once.
    void setWorkers(size_t workers);

private:
    bool process_and_close_socket(socket_t sock) override;
    // Serves the connection's requests while they come without waiting, then parks it.
    void serveConnection(socket_t sock, size_t requestsLeft);

    // The pool of the current run; the library owns it and ends it when serving stops.
    std::atomic<KcConnectionPool*> m_pool{nullptr};
};
