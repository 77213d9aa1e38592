/*
 * Turns each request into one callback with a JSON object, unless the client is destroyed first.
 * The public calls encode their data and go through send(), which builds the url, starts the
 * transfer and files a Pending entry under its reply. That entry is the state the handlers share:
 * the timer and the size checks mark it and abort the reply, while finish() removes it, chooses
 * the outcome and calls back. A handler that finds no entry does nothing, so a request is not
 * answered twice.
 */
#include "kchttpclient.h"

#include "kcjsontext.h"
#include "wirehubconstants.h"
#include "wirehublog.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Counts characters after percent-encoding, so a value made up only of escaped bytes is cut after
// 16 of them (48 / 3).
constexpr int MaxLoggedValueLength = 48;

} // namespace

KcHttpClient::KcHttpClient(QObject* parent)
    : QObject(parent)
    , m_manager(this)
    , m_transferTimeout(WirehubConstants::DefaultTransferTimeoutMs)
    , m_maxReplyBytes(initialMaxReplyBytes())
{
}

KcHttpClient::~KcHttpClient()
{
    // Owners going away get no more answers.
    const auto replies = m_pending.keys();
    // Emptied before the aborts, because abort() can emit finished() on the spot and finish() must
    // find no entry to answer.
    m_pending.clear();
    for (QNetworkReply* reply : replies) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

// Zero or a negative time restores the default. Requests under way keep the timer they were
// started with.
void KcHttpClient::setTransferTimeout(int ms)
{
    m_transferTimeout = ms > 0 ? ms : WirehubConstants::DefaultTransferTimeoutMs;
}

// Zero or a negative size restores the default; it does not lift the cap. Requests under way keep
// the cap copied into their entry.
void KcHttpClient::setMaxReplyBytes(qint64 bytes)
{
    m_maxReplyBytes = bytes > 0 ? qMin(bytes, WirehubConstants::MaxReplyBytesLimit) : WirehubConstants::DefaultMaxReplyBytes;
}

// Read once, by the constructor, so a later change of the property does not reach an existing
// client. The value is parsed as text: " 1048576 " gives 1048576, while "16M" falls back to the
// default with a warning.
qint64 KcHttpClient::initialMaxReplyBytes()
{
    using namespace WirehubConstants;
    const QVariant setting =
            QCoreApplication::instance() ? QCoreApplication::instance()->property(MaxReplyBytesProperty) : QVariant();
    if (!setting.isValid())
        return DefaultMaxReplyBytes;
    bool ok = false;
    const qlonglong bytes = setting.toString().trimmed().toLongLong(&ok);
    if (!ok || bytes <= 0) {
        qCWarning(lcWirehub).noquote() << MaxReplyBytesProperty << "\"" + setting.toString().left(40) + "\""
                                       << "is not a positive byte count; replies are capped at" << DefaultMaxReplyBytes;
        return DefaultMaxReplyBytes;
    }
    if (bytes > MaxReplyBytesLimit) {
        qCWarning(lcWirehub).noquote() << MaxReplyBytesProperty << bytes << "is above the limit; replies are capped at"
                                       << MaxReplyBytesLimit;
        return MaxReplyBytesLimit;
    }
    return bytes;
}

// The parameters become the query in send(), so the url handed to done includes them; the POST
// calls keep theirs in the body.
void KcHttpClient::get(const QString& host, const QString& api, const Params& params, Callback done)
{
    send(Method::Get, host, api, encodeParams(params), std::move(done));
}

void KcHttpClient::postForm(const QString& host, const QString& api, const Params& params, Callback done)
{
    send(Method::PostForm, host, api, encodeParams(params), std::move(done));
}

void KcHttpClient::postJson(const QString& host, const QString& api, const QJsonObject& body, Callback done)
{
    send(Method::PostJson, host, api, QJsonDocument(body).toJson(QJsonDocument::Compact), std::move(done));
}

QUrl KcHttpClient::joinUrl(const QString& host, const QString& api)
{
    QString base = host.trimmed();
    if (base.isEmpty() && QCoreApplication::instance())
        base = QCoreApplication::instance()->property(WirehubConstants::HostAddressProperty).toString().trimmed();
    if (base.isEmpty())
        return QUrl();
    // Must come before parsing: in "host:8080" QUrl would take "host" for the scheme.
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString path = api.trimmed();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);

    const QUrl url(base + QLatin1Char('/') + path);
    const QString scheme = url.scheme().toLower();
    // Other schemes, such as file or ftp, are refused too. send() recognises the failure by the
    // empty url.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

// Keeps the order and any repeated names. The pair q and "a b&c" becomes q=a%20b%26c, with a space
// as %20 and not as a plus sign. An empty list gives an empty array, which send() takes as no
// query.
QByteArray KcHttpClient::encodeParams(const Params& params)
{
    QByteArray out;
    for (const auto& param : params) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(param.first);
        out += '=';
        out += QUrl::toPercentEncoding(param.second);
    }
    return out;
}

QString KcHttpClient::loggableUrl(const QUrl& url)
{
    QString text = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    const QUrlQuery query(url);
    QStringList items;
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        // Encoded again after decoding, so a line break or an ampersand inside a value cannot
        // split the log line or look like another parameter.
        QString value = QString::fromLatin1(QUrl::toPercentEncoding(item.second));
        // Tested on the decoded name, so a name written with escapes is matched as well.
        if (WirehubLog::isSecretName(item.first))
            value = QStringLiteral("***");
        else if (value.size() > MaxLoggedValueLength)
            value = value.left(MaxLoggedValueLength) + QStringLiteral("...(%1 chars)").arg(value.size());
        items << QString::fromLatin1(QUrl::toPercentEncoding(item.first)) + QLatin1Char('=') + value;
    }
    if (!items.isEmpty())
        text += QLatin1Char('?') + items.join(QLatin1Char('&'));
    return text;
}

// Fills the same four keys as a back-end reply, with "data" an explicit null, so callers read both
// kinds alike.
QJsonObject KcHttpClient::failureReply(const QString& message, int errCode)
{
    return QJsonObject{
        {"success", false},
        {"message", message},
        {"data", QJsonValue(QJsonValue::Null)},
        {"errCode", errCode},
    };
}

void KcHttpClient::send(Method method, const QString& host, const QString& api, const QByteArray& payload, Callback done)
{
    // The access manager belongs to this object's thread; callers elsewhere are moved there.
    if (QThread::currentThread() != thread()) {
        // The lambda copies its arguments, since the caller's references may be gone when it runs.
        // If this object is destroyed first, Qt drops the queued call and done is not run.
        QMetaObject::invokeMethod(
            this, [this, method, host, api, payload, done] { send(method, host, api, payload, done); },
            Qt::QueuedConnection);
        return;
    }

    QUrl url = joinUrl(host, api);
    if (url.isEmpty()) {
        const QString hostText = host.trimmed().isEmpty()
                ? QStringLiteral("HostAddress \"%1\"").arg(QCoreApplication::instance()
                        ? QCoreApplication::instance()->property(WirehubConstants::HostAddressProperty).toString()
                        : QString())
                : QStringLiteral("\"%1\"").arg(host);
        const QString message = tr("No valid back-end address (%1) for %2").arg(hostText, api);
        qCWarning(lcWirehub).noquote() << message;
        // Answered later, as every other request, so callers may connect after sending.
        QMetaObject::invokeMethod(
            this, [done, message] { done(NetworkFailed, failureReply(message, WirehubConstants::ErrCodeNoAddress), QString()); },
            Qt::QueuedConnection);
        return;
    }

    // An api may bring its own query: "list?type=1" with the payload page=2 yields type=1&page=2.
    if (method == Method::Get && !payload.isEmpty()) {
        QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
        if (!query.isEmpty())
            query += '&';
        query += payload;
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    // Follows redirects from http to http or https and from https to https, but not from https
    // down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = nullptr;
    switch (method) {
    case Method::Get:
        qCDebug(lcWirehub).noquote() << "GET" << loggableUrl(url);
        reply = m_manager.get(request);
        break;
    case Method::PostForm:
        // Logs only the size of a body, because loggableUrl() masks values in the query alone.
        qCDebug(lcWirehub).noquote() << "POST form" << loggableUrl(url) << payload.size() << "bytes";
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = m_manager.post(request, payload);
        break;
    case Method::PostJson:
        qCDebug(lcWirehub).noquote() << "POST json" << loggableUrl(url) << payload.size() << "bytes";
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_manager.post(request, payload);
        break;
    }

    Pending pending;
    pending.done = std::move(done);
    // Fixed here, so the callback gets the url that was sent even after a redirect.
    pending.url = url.toString(QUrl::FullyEncoded);
    pending.api = api;
    // Copied per request, so checkLength(), take() and finish() all judge one reply by the same
    // cap.
    pending.maxBytes = m_maxReplyBytes;
    // A child of the reply, so it is deleted along with it.
    pending.timer = new QTimer(reply);
    pending.timer->setSingleShot(true);
    // Started once and not restarted by arriving data, so it limits the whole transfer, and a slow
    // but steady reply is cut off too.
    connect(pending.timer, &QTimer::timeout, this, [this, reply] {
        auto it = m_pending.find(reply);
        if (it == m_pending.end())
            return;
        // Set before abort(), which may run finish() before it returns; finish() reads the flag
        // and removes the entry, so the iterator must not be used afterwards.
        it->timedOut = true;
        reply->abort();
    });
    pending.timer->start(m_transferTimeout);
    // Filed before watch() connects the signals, since each handler begins by looking up this
    // entry.
    m_pending.insert(reply, pending);
    watch(reply);
}

void KcHttpClient::watch(QNetworkReply* reply)
{
    // The body is taken as it arrives and the network is read no further ahead than the buffer,
    // so a reply over the cap is cut off before it is held.
    reply->setReadBufferSize(qMin(WirehubConstants::ReplyReadBufferBytes, m_maxReplyBytes + 1));
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { checkLength(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { take(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

// Refuses a reply by its Content-Length before the body is taken. A length equal to the cap
// passes, and a reply without a usable length is left for take() to measure.
void KcHttpClient::checkLength(QNetworkReply* reply)
{
    const auto it = m_pending.constFind(reply);
    if (it == m_pending.constEnd())
        return;
    bool announced = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    if (announced && length > it->maxBytes)
        refuseTooLarge(reply, length, true);
}

// With a cap of 10 and 8 bytes held, at most 3 more are read: a total of 10 is accepted, 11 is
// refused. Once a reply is refused, later data is ignored.
void KcHttpClient::take(QNetworkReply* reply)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end() || it->tooLargeAt >= 0)
        return;
    // One byte past the cap is enough to know.
    it->body += reply->read(it->maxBytes - it->body.size() + 1);
    if (it->body.size() > it->maxBytes)
        refuseTooLarge(reply, it->body.size(), false);
}

void KcHttpClient::refuseTooLarge(QNetworkReply* reply, qint64 length, bool announced)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return;
    // The marks are written before abort(), because finish() may run inside it and tells this case
    // from a network error by tooLargeAt.
    it->tooLargeAt = length;
    it->lengthAnnounced = announced;
    it->body = QByteArray();
    reply->abort(); // answers through finish(), at once or later
}

void KcHttpClient::finish(QNetworkReply* reply)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return;
    // Taken out of the table before done runs: the callback may send another request, which
    // changes the table, and a repeated finished() then finds nothing.
    Pending pending = std::move(it.value());
    m_pending.erase(it);
    pending.timer->stop();
    reply->deleteLater();

    // Collects bytes that no readyRead delivered, under the same cap plus one. A reply that is no
    // longer open is not read.
    if (pending.tooLargeAt < 0 && reply->isOpen()) {
        pending.body += reply->read(pending.maxBytes - pending.body.size() + 1);
        if (pending.body.size() > pending.maxBytes)
            pending.tooLargeAt = pending.body.size();
    }
    // An oversized body is dropped whole, so a cut-off part is not parsed as if it were the
    // answer.
    const QByteArray body = pending.tooLargeAt < 0 ? pending.body : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();

    Outcome outcome = Answered;
    QJsonObject answer;
    QJsonParseError parseError;
    const QJsonDocument document = KcJsonText::parse(body, &parseError);
    // A JSON object counts as an answer whatever the HTTP status, so an error 500 with an object
    // body reaches the caller unchanged. Timeout and size come first, since either overrules what
    // was received.
    if (!pending.timedOut && pending.tooLargeAt < 0 && parseError.error == QJsonParseError::NoError
        && document.isObject()) {
        answer = document.object();
    } else if (pending.timedOut) {
        outcome = NetworkFailed;
        answer = failureReply(tr("No answer from the back end within %1 ms").arg(m_transferTimeout),
                              WirehubConstants::ErrCodeTimeout);
    } else if (pending.tooLargeAt >= 0) {
        outcome = BadAnswer;
        answer = failureReply(pending.lengthAnnounced
                                      ? tr("The back end's answer of %1 bytes exceeds the limit of %2 bytes")
                                                .arg(pending.tooLargeAt)
                                                .arg(pending.maxBytes)
                                      : tr("The back end's answer exceeds the limit of %1 bytes; it was cut off")
                                                .arg(pending.maxBytes),
                              WirehubConstants::ErrCodeTooLarge);
    } else if (status == 0 && error != QNetworkReply::NoError) {
        // errorString() may quote the whole url, secrets included; the error's name says enough.
        const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
        // Status 0 together with an error means that no HTTP response was received.
        outcome = NetworkFailed;
        answer = failureReply(tr("Cannot reach the back end at %1:%2 (%3)")
                                      .arg(reply->url().host())
                                      .arg(reply->url().port(reply->url().scheme() == QLatin1String("https") ? 443 : 80))
                                      .arg(QString::fromLatin1(name ? name : "unknown error")),
                              WirehubConstants::ErrCodeNetwork);
    } else if (status < 200 || status >= 300) {
        // The HTTP status itself serves as errCode here, so a 404 without a JSON object gives
        // errCode 404.
        outcome = BadAnswer;
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        answer = failureReply(tr("The back end answered HTTP %1 %2 without a JSON object").arg(status).arg(reason).trimmed(),
                              status);
    } else {
        // Left for 2xx replies with an unusable body. Text that fails to parse reports the
        // parser's error, and a valid array reports "not an object".
        outcome = BadAnswer;
        answer = failureReply(tr("The back end's answer is not a JSON object (%1 bytes: %2)")
                                      .arg(body.size())
                                      .arg(document.isNull() ? parseError.errorString() : tr("not an object")),
                              WirehubConstants::ErrCodeNotJson);
    }

    if (outcome == Answered) {
        qCDebug(lcWirehub).noquote() << "answer to" << pending.api << "HTTP" << status << "success"
                                     << answer.value("success").toVariant().toString() << "errCode"
                                     << answer.value("errCode").toVariant().toString();
    } else {
        qCWarning(lcWirehub).noquote() << "request" << pending.api << "failed:" << answer.value("message").toString();
    }
    pending.done(outcome, answer, pending.url);
}
