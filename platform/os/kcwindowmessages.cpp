/*
 * The socket files in the runtime folder serve as the directory of endpoints, each named by its
 * owner's process id. A file can outlast its process, so its presence is only a hint, and
 * hasEndpoint and post go on to connect. Each post uses a connection of its own for one name and a
 * newline.
 */
#include "kcwindowmessages.h"

#include "kcoslog.h"
#include "kcpaths.h"
#include "kcprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>

namespace {

const QLatin1String kPrefix("kcmsg-");
const QLatin1String kSuffix(".sock");

} // namespace

namespace KcWindowMessages {

bool isKnownName(const QByteArray& name)
{
    return name == ScreenShareInit || name == ScreenShareStart || name == ScreenShareStop;
}

QString endpointPath(qint64 pid)
{
    const QString dir = KcPaths::runtimeDir();
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(kPrefix + QString::number(pid) + kSuffix);
}

QList<qint64> endpointOwners()
{
    QList<qint64> owners;
    const QString dir = KcPaths::runtimeDir();
    if (dir.isEmpty())
        return owners;
    // Qt lists sockets under QDir::System; with Files alone they would be missed.
    const QStringList names = QDir(dir).entryList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::System | QDir::Files);
    for (const QString& name : names) {
        bool ok = false;
        // "kcmsg-4321.sock" has 15 characters; less 6 for the prefix and 5 for the suffix, the 4
        // of "4321" remain.
        const qint64 pid = name.mid(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()).toLongLong(&ok);
        if (ok && pid > 0)
            owners.append(pid);
    }
    return owners;
}

bool hasEndpoint(qint64 pid)
{
    const QString path = endpointPath(pid);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool connected = socket.waitForConnected(PostTimeoutMs);
    socket.abort();
    return connected;
}

bool post(qint64 pid, const QByteArray& name)
{
    if (!isKnownName(name)) {
        qCWarning(lcKcOs) << "not posting an unknown message name of" << name.size() << "bytes";
        return false;
    }
    const QString path = endpointPath(pid);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(PostTimeoutMs))
        return false;
    socket.write(name + '\n');
    // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
    // counts as success.
    const bool written = socket.waitForBytesWritten(PostTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(PostTimeoutMs);
    return written;
}

int broadcast(const QByteArray& name)
{
    const qint64 self = QCoreApplication::applicationPid();
    int reached = 0;
    for (const qint64 pid : endpointOwners()) {
        // Endpoints are served one after another, and each may hold the caller for several waits
        // of PostTimeoutMs.
        if (pid != self && KcProcesses::isPidAlive(pid) && post(pid, name))
            ++reached;
    }
    return reached;
}

} // namespace KcWindowMessages
