/*
 * Fetches a room's stored messages over HTTP in one blocking call and indexes them in a single
 * pass. Each message is a JSON text holding an array of envelopes, and each envelope carries a
 * sender's batch number, canvas size and stroke commands. Commands are gathered by stroke key
 * across messages, so a stroke split over several batches still gets one type string and one
 * rectangle. One object takes one load(), since the maps are added to and not cleared.
 */
#include "kcstoredbatches.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

constexpr int FetchTimeoutMs = 30000;

// Waits in a local event loop, so the thread's other timers and slots keep running meanwhile.
QByteArray httpGet(const QUrl& url, QString* error)
{
    QNetworkAccessManager manager;
    // Declared after the manager, which is the reply's parent: the reply must go first, or it
    // would be deleted twice.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(FetchTimeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // A reply still unfinished here means the timer ended the loop.
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        *error = QStringLiteral("the whiteboard service gave no stored messages: %1").arg(reply->errorString());
        return QByteArray();
    }
    return reply->readAll();
}

} // namespace

bool KcStoredBatches::load(const QString& serviceUrl, const QString& room, QString* error)
{
    QUrl url(serviceUrl + QStringLiteral("/getmsg"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("start_curseq"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("end_curseq"), QStringLiteral("-1"));
    query.addQueryItem(QStringLiteral("room"), room);
    url.setQuery(query);
    const QByteArray body = httpGet(url, error);
    if (body.isEmpty())
        return false;
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    if (!reply.value("data").isObject()) {
        *error = QStringLiteral("the whiteboard service's answer holds no messages: %1").arg(QString::fromUtf8(body.left(200)));
        return false;
    }
    const QJsonObject data = reply.value("data").toObject();
    // Stored under their numbers; QJsonObject keys sort as text, the numbers as numbers.
    QMap<qint64, QString> messages;
    // As text "10" comes before "9"; the map gives 9 first, and the type strings below depend on
    // that order.
    for (auto it = data.begin(); it != data.end(); ++it)
        messages.insert(it.key().toLongLong(), it.value().toString());
    m_messageCount = messages.size();
    for (auto message = messages.cbegin(); message != messages.cend(); ++message) {
        for (const QJsonValue& value : QJsonDocument::fromJson(message.value().toUtf8()).array()) {
            const QJsonObject envelope = value.toObject();
            // Through QVariant a number and a numeric text both convert; a missing field gives 0.
            const int sender = envelope.value("senderUid").toVariant().toInt();
            const int localNum = envelope.value("localNum").toVariant().toInt();
            m_localNums[sender].append(localNum);
            QHash<QString, QString> typesHere;
            // A later envelope replaces the size, so the last one reported stands.
            m_canvasSizes.insert(sender, QSize(envelope.value("canvasWidth").toVariant().toInt(),
                                               envelope.value("canvasHeight").toVariant().toInt()));
            for (const QJsonValue& entry : envelope.value("strokeData").toObject().value("cmdarr").toArray()) {
                const QJsonObject command = entry.toObject();
                const QString key = QStringLiteral("%1,%2")
                                            .arg(command.value("uid").toVariant().toLongLong())
                                            .arg(command.value("oid").toVariant().toLongLong());
                // "D" in one message and "U" in the next join to "DU" here, while typesHere keeps
                // only this envelope's share.
                m_types[key] += command.value("m_type").toString();
                typesHere[key] += command.value("m_type").toString();
                if (!command.value("x").isDouble() || !command.value("y").isDouble())
                    continue;
                const QPointF point(command.value("x").toDouble(), command.value("y").toDouble());
                // united() ignores a rectangle of zero size, so each point becomes a 0.001 square:
                // (10,20) then (30,25) give 10 to 30.001 by 20 to 25.001.
                QRectF& bounds = m_bounds[key];
                bounds = bounds.isNull() ? QRectF(point, QSizeF(0.001, 0.001)) : bounds.united(QRectF(point, QSizeF(0.001, 0.001)));
            }
            for (auto it = typesHere.cbegin(); it != typesHere.cend(); ++it)
                m_storage[it.key()].append(QStringLiteral("%1 (%2 #%3): %4").arg(message.key()).arg(sender).arg(localNum).arg(it.value()));
        }
    }
    return true;
}

// Judges only the first and last letter, in message order; an unknown key gives an empty string
// and so false.
bool KcStoredBatches::strokeComplete(const QString& key) const
{
    const QString types = m_types.value(key);
    return types.startsWith(QLatin1Char('D')) && types.endsWith(QLatin1Char('U'));
}
