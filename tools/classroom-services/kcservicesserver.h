#pragma once

#include "kchttpserver.h"
#include "kcservicereply.h"
#include "kcservicerequest.h"
#include "kctestcontrols.h"

#include <QString>

#include <functional>
#include <map>
#include <string>

class KcRequestRecorder;

// The services' HTTP front: the route table from api path to handler, JSON answers for every
// request (unknown paths: 404 with "success" false), and the recording of what arrived.
// Every route answers GET and POST alike; parameters come from the query, a form or a JSON body.
// Tests arm faults and canned answers on any route through the test controls ("_test/faults",
// "_test/replies"); "_test/requests" lists what arrived.
class KcServicesServer
{
public:
    using Handler = std::function<KcServiceReply(const KcServiceRequest&)>;

    // With testControls the test routes ("/_test/...": the request record, faults, canned replies)
    // are served; without, they are unknown (404).
    KcServicesServer(KcRequestRecorder& recorder, bool testControls);

    // path as the clients send it, with or without the leading slash ("api/user/userinfo").
    void addRoute(const QString& path, Handler handler);

    // How many requests are served at once; connections idling between requests hold no worker.
    void setWorkers(int workers);

    // Binds the listening socket; returns the port, or -1.
    int bind(const QString& address, int port);
    // Serves until stop(); false when serving could not start.
    bool run();
    void stop();
    bool isRunning() const { return m_http.is_running(); }

private:
    void serve(const httplib::Request& req, httplib::Response& res);
    static bool buildRequest(const httplib::Request& req, KcServiceRequest* request, QString* error);
    static QString normalizedPath(const QString& path);
    static void write(const KcServiceReply& reply, httplib::Response& res);

    KcHttpServer m_http;
    KcRequestRecorder& m_recorder;
    std::map<QString, Handler> m_routes;
    KcTestControls m_testControls;
    bool m_testControlsOn = false;
};
