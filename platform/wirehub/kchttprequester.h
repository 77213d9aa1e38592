#pragma once

#include "wirehub_global.h"
#include "ikcnetworkmanager.h"
#include "kchttpclient.h"

#include <QJsonObject>
#include <QObject>

// The process's shared HTTP requester: every request answers once with sglHttpRequestFinish,
// marked with its api, so the callers sharing it can pick their own answers.
class WIREHUB_EXPORT KcHttpRequester : public QObject, public IKcHttpRequester
{
    Q_OBJECT
public:
    explicit KcHttpRequester(QObject* parent = nullptr);

    QObject* getObject() override { return this; }
    void sendRequest(QMap<QString, QString> params, QString api, QString host, int flag) override;
    void sendRequestEx(QMap<QString, QString> params, QString api, QString host, int flag) override;

    // How long a request may take before it is answered as failed (15000 ms by default).
    void setTransferTimeout(int ms) { m_client.setTransferTimeout(ms); }
    int transferTimeout() const { return m_client.transferTimeout(); }
    // The largest reply taken (httpMaxReplyBytes, 16 MiB by default); a larger one answers with
    // "success" false and errCode -5.
    void setMaxReplyBytes(qint64 bytes) { m_client.setMaxReplyBytes(bytes); }
    qint64 maxReplyBytes() const { return m_client.maxReplyBytes(); }

signals:
    void sglHttpRequestFinish(QString mark, QJsonObject reply, QString requestUrl);

private:
    KcHttpClient::Callback answerAs(const QString& mark);
    static KcHttpClient::Params toParams(const QMap<QString, QString>& params);

    KcHttpClient m_client;
};
