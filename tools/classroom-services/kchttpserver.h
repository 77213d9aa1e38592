#pragma once

#include <httplib.h>

// cpp-httplib's server with its connection loop replaced, so that requests may carry queries and
// form bodies of any length (the packaged library refuses lines and forms above 8 kB).
// A form body reaches the handlers with the Content-Type FormBodyContentType; the query is in
// req.params as usual.
class KcHttpServer : public httplib::Server
{
public:
    static constexpr const char* FormBodyContentType = "application/vnd.kc.form-urlencoded";

private:
    bool process_and_close_socket(socket_t sock) override;
};
