/*
 * Runs a line-based JSON command server on a local socket, started only when an environment
 * variable is set. Commands are registered by name; onReadable() passes each complete line to
 * answer(), which calls the matching command, and writes back one reply line per request. Commands
 * run directly inside the socket's signal, so a slow one holds up the event loop of its thread.
 */
#include "kcprobeserver.h"

#include "kcpaths.h"
#include "kcprobeconstants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

KcProbeServer* KcProbeServer::startIfEnabled(QObject* parent)
{
    if (!qEnvironmentVariableIsSet(KcProbeConstants::EnableVariable))
        return nullptr;
    const QString artifacts = qEnvironmentVariable(KcProbeConstants::EnableVariable);
    auto* server = new KcProbeServer(artifacts, parent);
    if (!server->listen(socketPathFor(QCoreApplication::applicationFilePath()))) {
        delete server;
        return nullptr;
    }
    return server;
}

QString KcProbeServer::socketPathFor(const QString& programFile)
{
    const QString runtime = KcPaths::runtimeDir();
    if (runtime.isEmpty())
        return {};
    // Only the file name counts: /opt/demo/canvas gives kcprobe-canvas.sock in the runtime folder.
    return QDir(runtime).filePath(QLatin1String(KcProbeConstants::SocketPrefix) + QFileInfo(programFile).fileName()
                                  + QLatin1String(KcProbeConstants::SocketSuffix));
}

KcProbeServer::KcProbeServer(const QString& artifactsDir, QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
    , m_artifactsDir(artifactsDir)
{
}

bool KcProbeServer::listen(const QString& path)
{
    if (path.isEmpty()) {
        qWarning() << "test probe: no runtime folder; the probe stays off";
        return false;
    }
    // A socket file left by a crashed run would make listen() fail, so it is removed first. The
    // access option must also be set before listen() to take effect.
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        qWarning() << "test probe: cannot listen on" << path << ":" << m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &KcProbeServer::onConnection);
    qWarning().noquote() << "test probe is on: this program takes test commands on" << path;
    return true;
}

void KcProbeServer::addCommand(const QString& name, Command command)
{
    m_commands.insert(name, std::move(command));
}

QJsonObject KcProbeServer::fail(const QString& error)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

void KcProbeServer::onConnection()
{
    // One signal may stand for several waiting clients, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void KcProbeServer::onReadable(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        // The extra byte is for the newline: 65536 bytes plus '\n' still fit. canReadLine() has
        // shown that a newline is there, so a result without one was cut at the limit.
        const QByteArray line = socket->readLine(KcProbeConstants::MaxLineBytes + 1);
        const QJsonObject reply = line.endsWith('\n') ? answer(line) : fail(QStringLiteral("request line too long"));
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        if (!line.endsWith('\n')) {
            socket->disconnectFromServer();
            return;
        }
    }
    // What remains has no newline yet. Up to 65536 bytes it waits in the socket for the next
    // readyRead; beyond that it is refused, which keeps an endless line from being buffered.
    if (socket->bytesAvailable() > KcProbeConstants::MaxLineBytes) {
        socket->write(QJsonDocument(fail(QStringLiteral("request line too long"))).toJson(QJsonDocument::Compact) + '\n');
        socket->disconnectFromServer();
    }
}

QJsonObject KcProbeServer::answer(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (!document.isObject()) {
        qWarning() << "test probe: a request that is no JSON object";
        // Valid JSON of another kind, such as [1], parses without error, so it needs its own
        // message.
        return fail(error.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object") : error.errorString());
    }
    const QJsonObject request = document.object();
    const QString name = request.value(QStringLiteral("cmd")).toString();
    const auto command = m_commands.constFind(name);
    if (command == m_commands.constEnd()) {
        qWarning() << "test probe: unknown command" << name.left(60);
        return fail(QStringLiteral("unknown command \"%1\"").arg(name.left(60)));
    }
    QJsonObject reply = (*command)(request);
    // A reply from fail() already holds "ok" as false and must keep it; an empty reply becomes
    // {"ok":true}.
    if (!reply.contains(QStringLiteral("ok")))
        reply.insert(QStringLiteral("ok"), true);
    return reply;
}
