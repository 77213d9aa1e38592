#include "kchttp.h"

#include "kcwebdataconstants.h"
#include "kcwebdatalog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using namespace KcWebDataConstants;

namespace {

// The room a range request was sent for, carried by the request itself.
constexpr QNetworkRequest::Attribute RoomAttribute = QNetworkRequest::User;
constexpr QNetworkRequest::Attribute EntryAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

} // namespace

Kchttp::Kchttp(const QString& room, const KcWebDataSettings& settings, QObject* parent)
    : QObject(parent)
    , m_serviceUrl(settings.serviceUrl)
    , m_timeoutMs(settings.fetchTimeoutMs)
    , m_maxReplyBytes(settings.maxFetchReplyBytes)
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
    request.setAttribute(RoomAttribute, m_room);
    request.setAttribute(EntryAttribute, m_entry);
    QNetworkReply* reply = m_manager->get(request);
    // Never read past the cap: an answer that announces or brings more is cut off at once.
    const qint64 cap = m_maxReplyBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64 total) {
        if (received <= cap && total <= cap)
            return;
        qCWarning(lcWebData) << "the answer to a range request exceeds" << cap << "bytes; dropped";
        reply->abort();
    });
}

void Kchttp::finishedSlot(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!reply->url().toString().contains(QLatin1String(GetMsgMarker)))
        return;
    // The answer to a fetch of a room left meanwhile (even when entered again): its numbers and
    // messages belong to the earlier stay. Nothing is reported; the room's user asks afresh after
    // entering.
    const QString room = reply->request().attribute(RoomAttribute).toString();
    if (room != m_room || reply->request().attribute(EntryAttribute).toULongLong() != m_entry) {
        qCInfo(lcWebData) << "dropped the answer to a fetch of an earlier stay in room" << room
                          << "; the relay is in room" << m_room;
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcWebData) << "range request failed:" << reply->error() << "HTTP"
                             << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::UnknownNetworkError)
            renewManager();
        emit sigMsgReady(false);
        return;
    }
    // A small answer may have come whole before its progress was reported.
    if (reply->bytesAvailable() > m_maxReplyBytes) {
        qCWarning(lcWebData) << "the answer to a range request exceeds" << m_maxReplyBytes << "bytes; dropped";
        emit sigMsgReady(false);
        return;
    }
    m_body = reply->readAll();
    emit sigMsgReady(true);
}
