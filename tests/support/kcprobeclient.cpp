/*
 * Sends one compact JSON line to a program's local socket and parses the one line that comes back.
 * Each call opens a connection of its own, so calls share only the socket path and the two time
 * limits. The stroke queries go through a single "items" request, keep the items that yield a
 * "uid,oid" key and return either the keys or the matching geometries.
 */
#include "kcprobeclient.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int RetryMs = 50;

// Waits on the event loop, so that the caller's own connections go on working meanwhile.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// "uid,oid" of a stroke item's "ID" ("V...:<uid>,<oid>"); empty for any other item.
QString strokeKey(const QJsonObject& item)
{
    // The match is anchored at the end: an ID ending in ":12,34" gives the key "12,34".
    static const QRegularExpression strokeId(QStringLiteral(":(\\d+),(\\d+)$"));
    const QRegularExpressionMatch match = strokeId.match(item.value("ID").toString());
    if (!item.value("isStroke").toBool() || !match.hasMatch())
        return QString();
    return match.captured(1) + QLatin1Char(',') + match.captured(2);
}

} // namespace

KcProbeClient::KcProbeClient(const QString& runtimeDir, const QString& program, int connectTimeoutMs,
                             int answerTimeoutMs)
    : m_socketPath(runtimeDir + QStringLiteral("/kcprobe-") + program + QStringLiteral(".sock"))
    , m_connectTimeoutMs(connectTimeoutMs)
    , m_answerTimeoutMs(answerTimeoutMs)
{
}

QJsonObject KcProbeClient::ask(const QJsonObject& request) const
{
    QLocalSocket socket;
    QDeadlineTimer deadline(m_connectTimeoutMs);
    for (;;) {
        socket.connectToServer(m_socketPath);
        // The floor of 1 ms keeps a last attempt from getting a zero wait; the deadline is checked
        // only after a failed attempt, so at least one is made.
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired()) {
            qWarning() << "probe" << m_socketPath << "not reached:" << socket.errorString();
            return {};
        }
        pause(RetryMs);
    }
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    while (!socket.canReadLine()) {
        // The limit applies to each wait for more bytes, not to the whole answer.
        if (!socket.waitForReadyRead(m_answerTimeoutMs)) {
            qWarning() << "probe" << m_socketPath << "gave no answer to" << request << ":" << socket.errorString();
            return {};
        }
    }
    return QJsonDocument::fromJson(socket.readLine()).object();
}

bool KcProbeClient::ok(const QJsonObject& request) const
{
    const QJsonObject answer = ask(request);
    // Only a JSON true passes: a missing "ok", a number or the empty object of a failed call
    // counts as false.
    if (answer.value("ok") != QJsonValue(true))
        qWarning() << request << answer;
    return answer.value("ok") == QJsonValue(true);
}

QList<QJsonObject> KcProbeClient::strokeItems(const QString& view) const
{
    QList<QJsonObject> found;
    // A call without an answer gives an empty list here, after the warning from ask().
    for (const QJsonValue& value : ask(QJsonObject{{"cmd", "items"}, {"view", view}}).value("items").toArray()) {
        if (!strokeKey(value.toObject()).isEmpty())
            found.append(value.toObject());
    }
    return found;
}

QStringList KcProbeClient::strokes(const QString& view) const
{
    QStringList keys;
    for (const QJsonObject& item : strokeItems(view))
        keys.append(strokeKey(item));
    return keys;
}

QList<QJsonObject> KcProbeClient::strokeGeometries(const QString& view, const QString& key) const
{
    QList<QJsonObject> geometries;
    for (const QJsonObject& item : strokeItems(view)) {
        if (strokeKey(item) == key)
            geometries.append(item.value("geometry").toObject());
    }
    return geometries;
}
