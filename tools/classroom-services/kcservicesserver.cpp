#include "kcservicesserver.h"

#include "kcrequestrecorder.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>
#include <exception>

namespace {

constexpr char TestRequestsPath[] = "/_test/requests";
constexpr char TestFaultsPath[] = "/_test/faults";
constexpr char TestRepliesPath[] = "/_test/replies";
constexpr char TestPrefix[] = "/_test/";

// Long enough for a slow client, short enough that a stopped server ends idle connections soon.
constexpr time_t KeepAliveSeconds = 5;
// Requests on one connection before it is closed. A closed connection costs the client a new one;
// kept-alive connections cost nothing while they idle (they hold no worker).
constexpr size_t KeepAliveRequests = 100000;
// The largest request body taken (413 beyond): a whiteboard batch goes in the URL, which the
// server takes up to 8 KB; form and JSON bodies of the back end's API are far smaller.
constexpr size_t MaxRequestBodyBytes = 1024 * 1024;

QString textOf(const std::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace

KcServicesServer::KcServicesServer(KcRequestRecorder& recorder, bool testControls)
    : m_recorder(recorder)
    , m_testControls(
              [this](const QString& endpoint) {
                  const QString path = normalizedPath(endpoint);
                  return !path.startsWith(QLatin1String(TestPrefix)) && m_routes.count(path) > 0;
              },
              [this] { return isRunning(); })
    , m_testControlsOn(testControls)
{
    m_http.set_keep_alive_timeout(KeepAliveSeconds);
    m_http.set_keep_alive_max_count(KeepAliveRequests);
    m_http.set_payload_max_length(MaxRequestBodyBytes);
    // Answers go out as header and body writes; with Nagle on, the second waits for a delayed ACK.
    m_http.set_tcp_nodelay(true);
    const auto serve = [this](const httplib::Request& req, httplib::Response& res) { this->serve(req, res); };
    m_http.Get(".*", serve);
    m_http.Post(".*", serve);

    // Answers that the library makes itself (bad request, unsupported method) get the JSON shape too.
    m_http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return;
        write(KcServiceReply::fail(res.status, QStringLiteral("HTTP %1").arg(res.status), res.status), res);
    });
    m_http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        QString what = QStringLiteral("unknown error");
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
        }
        std::fprintf(stderr, "classroom-services: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(),
                     what.toUtf8().constData());
        write(KcServiceReply::fail(500, QStringLiteral("internal error: %1").arg(what), 500), res);
    });
    // Only method, path and status: parameters may hold signatures and device ids.
    m_http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "classroom-services: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });

    if (!m_testControlsOn)
        return;
    addRoute(QLatin1String(TestRequestsPath), [this](const KcServiceRequest&) {
        return KcServiceReply::ok(m_recorder.requests());
    });
    addRoute(QLatin1String(TestFaultsPath), [this](const KcServiceRequest& request) { return m_testControls.armFault(request); });
    addRoute(QLatin1String(TestRepliesPath), [this](const KcServiceRequest& request) { return m_testControls.armReply(request); });
}

void KcServicesServer::addRoute(const QString& path, Handler handler)
{
    m_routes[normalizedPath(path)] = std::move(handler);
}

void KcServicesServer::setWorkers(int workers)
{
    m_http.setWorkers(size_t(workers));
}

int KcServicesServer::bind(const QString& address, int port)
{
    const std::string host = address.toStdString();
    if (port == 0)
        return m_http.bind_to_any_port(host);
    return m_http.bind_to_port(host, port) ? port : -1;
}

bool KcServicesServer::run()
{
    return m_http.listen_after_bind();
}

void KcServicesServer::stop()
{
    m_http.stop();
}

QString KcServicesServer::normalizedPath(const QString& path)
{
    QString normal = path.trimmed();
    while (normal.startsWith(QLatin1Char('/')))
        normal.remove(0, 1);
    while (normal.endsWith(QLatin1Char('/')))
        normal.chop(1);
    return QLatin1Char('/') + normal;
}

bool KcServicesServer::buildRequest(const httplib::Request& req, KcServiceRequest* request, QString* error)
{
    request->method = textOf(req.method);
    request->path = normalizedPath(textOf(req.path));
    request->body = QByteArray(req.body.data(), int(req.body.size()));

    // Query (and, through the library, nothing else): first value of a repeated name wins.
    for (const auto& param : req.params) {
        const QString name = textOf(param.first);
        if (!request->params.contains(name))
            request->params.insert(name, textOf(param.second));
    }

    const std::string type = req.get_header_value("Content-Type");
    if (type.rfind(KcHttpServer::FormBodyContentType, 0) == 0) {
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        for (const auto& param : form) {
            const QString name = textOf(param.first);
            if (!request->params.contains(name))
                request->params.insert(name, textOf(param.second));
        }
    } else if (type.rfind("application/json", 0) == 0 && !req.body.empty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(request->body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            *error = QStringLiteral("the JSON body is not a JSON object");
            return false;
        }
        const QJsonObject members = document.object();
        for (auto it = members.begin(); it != members.end(); ++it)
            request->params.insert(it.key(), it.value());
    }
    return true;
}

void KcServicesServer::serve(const httplib::Request& req, httplib::Response& res)
{
    KcServiceRequest request;
    QString error;
    const bool wellFormed = buildRequest(req, &request, &error);
    if (!request.path.startsWith(QLatin1String(TestPrefix)))
        m_recorder.record(request);
    if (!wellFormed) {
        write(KcServiceReply::fail(400, error, 400), res);
        return;
    }
    const auto route = m_routes.find(request.path);
    if (route == m_routes.end()) {
        write(KcServiceReply::fail(404, QStringLiteral("no such api: %1").arg(request.path), 404), res);
        return;
    }
    if (m_testControlsOn && !request.path.startsWith(QLatin1String(TestPrefix))) {
        if (const std::optional<KcServiceReply> armed = m_testControls.intercept(request.path)) {
            write(*armed, res);
            return;
        }
    }
    write(route->second(request), res);
}

void KcServicesServer::write(const KcServiceReply& reply, httplib::Response& res)
{
    res.status = reply.httpStatus;
    if (!reply.contentType.isEmpty()) {
        res.set_content(reply.rawBody.toStdString(), reply.contentType.constData());
        return;
    }
    res.set_content(QJsonDocument(reply.body).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}
