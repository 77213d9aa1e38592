#pragma once

#include "ikcnetworkmanager.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// Stands in for the network centre's shared HTTP requester: records every request and, when
// told to, answers each one later (queued) with a fixed reply, as the real one does.
class FakeHttpRequester : public QObject, public IKcHttpRequester
{
    Q_OBJECT

public:
    struct Request
    {
        QMap<QString, QString> params;
        QString api;
        QString host;
        int flag = -1;
    };

    QObject* getObject() override { return this; }

    void sendRequest(QMap<QString, QString> params, QString api, QString host, int flag) override
    {
        m_requests.append({params, api, host, flag});
        if (m_answering) {
            const QJsonObject reply = m_reply;
            QMetaObject::invokeMethod(
                this, [this, api, host, reply] { emit sglHttpRequestFinish(api, reply, host + api); },
                Qt::QueuedConnection);
        }
    }

    void sendRequestEx(QMap<QString, QString> params, QString api, QString host, int flag) override
    {
        sendRequest(params, api, host, flag);
    }

    // From now on every request is answered with reply.
    void answerEveryRequestWith(const QJsonObject& reply)
    {
        m_answering = true;
        m_reply = reply;
    }

    // An answer of some other request through the shared requester.
    void answer(const QString& mark, const QJsonObject& reply)
    {
        emit sglHttpRequestFinish(mark, reply, QStringLiteral("http://127.0.0.1/") + mark);
    }

    const QList<Request>& requests() const { return m_requests; }

    // How many slots wait for an answer now.
    int listeners() const
    {
        return receivers(SIGNAL(sglHttpRequestFinish(QString,QJsonObject,QString)));
    }

signals:
    void sglHttpRequestFinish(QString mark, QJsonObject reply, QString requestUrl);

private:
    QList<Request> m_requests;
    bool m_answering = false;
    QJsonObject m_reply;
};
