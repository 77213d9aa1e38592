/*
 * Collects a group's messages and the client's own connection changes through handlers connected
 * in the constructor, so both are already recorded while start() is still waiting. start() makes
 * the asynchronous sign-in a blocking call: a nested event loop runs while the login's result
 * triggers the join, and the join's result or the timeout ends the loop.
 */
#include "kcimobserver.h"

#include "kcim.h"
#include "kcimconstants.h"
#include "kcsoakconstants.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

KcImObserver::KcImObserver(QObject* parent)
    : QObject(parent)
    , m_im(new KcIM(this))
{
    connect(m_im, &KcIM::sigRecMsgFrom, this, [this](const QString& group, const QString& sender, const QString& text) {
        if (group != m_group)
            return;
        const QJsonObject event = QJsonDocument::fromJson(text.toUtf8()).object();
        // Broken JSON, an array and an empty object all end up here, since each gives an empty
        // QJsonObject.
        if (event.isEmpty()) {
            ++m_unreadable;
            return;
        }
        m_messages.append(Message{QDateTime::currentMSecsSinceEpoch(), sender, event});
    });
    connect(m_im, &KcIM::sigConnectionChanged, this,
            [this](bool connected) { m_connections.add(QDateTime::currentMSecsSinceEpoch(), connected); });
}

KcImObserver::~KcImObserver()
{
    // Done while the members still exist, because a connection change signalled during the logout
    // is written to m_connections.
    m_im->logout();
}

bool KcImObserver::start(const QString& host, quint16 port, const QString& user, const QString& password,
                         const QString& group, const QString& logFolder, int timeoutMs, QString* error)
{
    using namespace KcIMConstants;
    // Set before the login, as the message handler drops whatever belongs to another group.
    m_group = group;
    m_im->setLogPath(logFolder);
    m_im->setIMModel(ModelFileLogMessages);
    m_im->setBrokerHost(host);
    m_im->setBrokerPort(port);
    QEventLoop loop;
    bool joined = false;
    const QMetaObject::Connection results = connect(m_im, &KcIM::sigResult, &loop, [&](const QJsonObject& result) {
        const QString request = result.value(QLatin1String(KeyRequestType)).toString();
        const int code = result.value(QLatin1String(KeyErrorCode)).toInt(-1);
        if (request == QLatin1String(RequestLogin) && code == CodeOk) {
            m_im->joinGroup(group);
            return;
        }
        // Being a member already counts as joined. Any other result that gets here, a failed login
        // included, ends the wait with an error.
        joined = request == QLatin1String(RequestJoinGroup) && (code == CodeOk || code == CodeAlreadyGroupMember);
        if (!joined)
            *error = QStringLiteral("the observer's %1 failed with code %2").arg(request).arg(code);
        loop.quit();
    });
    // The loop is the timer's context, so after an early return the timer dies with it and cannot
    // touch the captured locals.
    QTimer::singleShot(timeoutMs, &loop, [&] {
        *error = QStringLiteral("the observer did not join the course group in time");
        loop.quit();
    });
    m_im->login(KcSoak::ImAppId, user, 0, password);
    loop.exec();
    disconnect(results);
    return joined;
}

void KcImObserver::save(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const Message& message : m_messages) {
        // JSON numbers are doubles; milliseconds since the epoch are far below 2^53 and so stay
        // exact.
        const QJsonObject line{{"atMs", double(message.atMs)}, {"sender", message.sender}, {"event", message.event}};
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
}
