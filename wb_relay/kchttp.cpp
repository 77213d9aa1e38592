#include "kchttp.h"

#include "kcwebdataconstants.h"
#include "kcwebdatalog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using namespace KcWebDataConstants;

Kchttp::Kchttp(const QString& room, const KcWebDataSettings& settings, QObject* parent)
    : QObject(parent)
    , m_serviceUrl(settings.serviceUrl)
    , m_timeoutMs(settings.fetchTimeoutMs)
    , m_room(room)
{
    renewManager();
}

void Kchttp::renewManager()
{
    if (m_manager)
        m_manager->deleteLater();
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &Kchttp::finishedSlot);
}

void Kchttp::requestMessages(qint64 start, qint64 end)
{
    const QByteArray encoded = QUrl(m_serviceUrl).toEncoded() + GetMsgPath + "?start_curseq=" + QByteArray::number(start)
                               + "&end_curseq=" + QByteArray::number(end) + "&room=" + QUrl::toPercentEncoding(m_room);
    QNetworkRequest request(QUrl::fromEncoded(encoded, QUrl::StrictMode));
    // A service that never answers must still end the fetch, or the caller would wait forever.
    request.setTransferTimeout(m_timeoutMs);
    m_manager->get(request);
}

void Kchttp::finishedSlot(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!reply->url().toString().contains(QLatin1String(GetMsgMarker)))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcWebData) << "range request failed:" << reply->error() << "HTTP"
                             << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::UnknownNetworkError)
            renewManager();
        emit sigMsgReady(false);
        return;
    }
    m_body = reply->readAll();
    emit sigMsgReady(true);
}
