#pragma once

#include "wirehub_global.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;
class QTimer;

// Sends the network centre's HTTP requests and turns every outcome, answered or not, into exactly
// one JSON answer in the back end's shape, delivered on this object's thread.
class WIREHUB_EXPORT KcHttpClient : public QObject
{
    Q_OBJECT
public:
    enum Outcome {
        Answered,      // the back end answered with a JSON object (whatever its "success")
        NetworkFailed, // no answer: refused, unreachable, timed out, no address
        BadAnswer,     // an answer that is not a JSON object, or one larger than the cap
    };
    using Params = QList<QPair<QString, QString>>;
    using Callback = std::function<void(Outcome outcome, const QJsonObject& reply, const QString& requestUrl)>;

    explicit KcHttpClient(QObject* parent = nullptr);
    ~KcHttpClient() override;

    void setTransferTimeout(int ms);
    int transferTimeout() const { return m_transferTimeout; }

    // The largest reply body taken; a larger one is cut off while it arrives and answered as a
    // failure. Starts from the application property httpMaxReplyBytes, else 16 MiB.
    void setMaxReplyBytes(qint64 bytes);
    qint64 maxReplyBytes() const { return m_maxReplyBytes; }

    void get(const QString& host, const QString& api, const Params& params, Callback done);
    void postForm(const QString& host, const QString& api, const Params& params, Callback done);
    void postJson(const QString& host, const QString& api, const QJsonObject& body, Callback done);

    int pendingCount() const { return m_pending.size(); }

    // host and api joined with one slash; an empty host stands for the application property
    // "HostAddress"; a host without scheme is taken as http. Invalid when no usable address.
    static QUrl joinUrl(const QString& host, const QString& api);
    // application/x-www-form-urlencoded text of params, every reserved character escaped.
    static QByteArray encodeParams(const Params& params);
    // The url for a log line: secret query values masked, long values shortened.
    static QString loggableUrl(const QUrl& url);
    static QJsonObject failureReply(const QString& message, int errCode);

private:
    enum class Method { Get, PostForm, PostJson };
    struct Pending
    {
        Callback done;
        QString url;
        QString api;
        QTimer* timer = nullptr;
        bool timedOut = false;
        QByteArray body;
        qint64 maxBytes = 0;
        // The length that passed maxBytes: announced in the headers, or received so far.
        qint64 tooLargeAt = -1;
        bool lengthAnnounced = false;
    };

    void send(Method method, const QString& host, const QString& api, const QByteArray& payload, Callback done);
    void watch(QNetworkReply* reply);
    void checkLength(QNetworkReply* reply);
    void take(QNetworkReply* reply);
    void refuseTooLarge(QNetworkReply* reply, qint64 length, bool announced);
    void finish(QNetworkReply* reply);
    static qint64 initialMaxReplyBytes();

    QNetworkAccessManager m_manager;
    QHash<QNetworkReply*, Pending> m_pending;
    int m_transferTimeout;
    qint64 m_maxReplyBytes;
};
