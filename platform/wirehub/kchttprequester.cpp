/*
 * Forwards the shared requester's calls to its own KcHttpClient and turns each callback into one
 * signal. The outcome is dropped, so listeners judge by the reply's "success" and "errCode".
 */
#include "kchttprequester.h"

KcHttpRequester::KcHttpRequester(QObject* parent)
    : QObject(parent)
    , m_client(this)
{
}

void KcHttpRequester::sendRequest(QMap<QString, QString> params, QString api, QString host, int flag)
{
    // The flag tells nothing the request itself does not: an empty host already means "HostAddress".
    Q_UNUSED(flag)
    m_client.postForm(host, api, toParams(params), answerAs(api));
}

void KcHttpRequester::sendRequestEx(QMap<QString, QString> params, QString api, QString host, int flag)
{
    Q_UNUSED(flag)
    m_client.get(host, api, toParams(params), answerAs(api));
}

KcHttpClient::Callback KcHttpRequester::answerAs(const QString& mark)
{
    // Capturing this is sound because m_client is a member, and its destructor discards unanswered
    // callbacks.
    return [this, mark](KcHttpClient::Outcome, const QJsonObject& reply, const QString& requestUrl) {
        emit sglHttpRequestFinish(mark, reply, requestUrl);
    };
}

// The map's order makes the parameters go out sorted by name.
KcHttpClient::Params KcHttpRequester::toParams(const QMap<QString, QString>& params)
{
    KcHttpClient::Params list;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        list.append({it.key(), it.value()});
    return list;
}
