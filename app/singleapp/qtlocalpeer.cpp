#include "qtlocalpeer.h"

#include "kcpaths.h"
#include "kcprocesses.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kAck[] = "ack";
constexpr int kAckSize = 3;
constexpr int kAckWaitMs = 1000;
constexpr int kRetryDelayMs = 250;

// The lock of this process, held until the process ends: the kernel lets it go with the process,
// however it ends. It and the state file lie in the user's private runtime folder, where no other
// user can create or hold them.
int s_lockFd = -1;

QString lockPath(const QString& socketName)
{
    return socketName + QStringLiteral("-lock");
}

QString statePath(const QString& socketName)
{
    return socketName + QStringLiteral("-state");
}

// What the instance holding the lock says of itself: whether it takes messages, and its id.
struct StateRecord
{
    int ready = 0;
    qint64 owner = 0;
};

StateRecord readState(const QString& socketName)
{
    StateRecord record;
    QFile file(statePath(socketName));
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QList<QByteArray> fields = file.read(64).trimmed().split(' ');
    if (fields.size() == 2) {
        record.ready = fields.at(0).toInt();
        record.owner = fields.at(1).toLongLong();
    }
    return record;
}

bool writeState(const QString& socketName, int ready)
{
    // Written whole and then renamed: a reader never sees half a record.
    QSaveFile file(statePath(socketName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::number(ready) + ' ' + QByteArray::number(qint64(::getpid())) + '\n');
    return file.commit();
}

// True while the process that wrote the record still runs this program. A recorded id now used
// by another program (the owner died and the id was reused) counts as gone.
bool ownerRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == ::getpid())
        return true;
    if (!KcProcesses::isPidAlive(pid))
        return false;
    const auto processes = KcProcesses::listProcesses();
    if (processes.isEmpty())
        return true; // no process list to look further
    const QString ownImage = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const KcProcesses::ProcessInfo& process : processes) {
        if (process.pid == pid)
            return ownImage.isEmpty() || KcProcesses::sameImage(process.imageName, ownImage);
    }
    return false; // ended, or killed and not yet reaped by its parent
}

enum class LockResult { Taken, HeldElsewhere, Unavailable };

// Takes the lock without waiting. A lock that cannot be taken at all (no folder, no file) is
// reported: the program then starts as the first instance.
LockResult takeLock(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    // A first instance that ends in order removes the file: a lock taken on a file that has just
    // been removed (or replaced) is no lock, and is taken again on the file the path names now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            qWarning("QtLocalPeer: cannot open the instance lock %s: %s", qUtf8Printable(path), std::strerror(errno));
            return LockResult::Unavailable;
        }
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return LockResult::HeldElsewhere;
            qWarning("QtLocalPeer: cannot take the instance lock %s: %s", qUtf8Printable(path), std::strerror(error));
            return LockResult::Unavailable;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            s_lockFd = fd;
            return LockResult::Taken;
        }
        ::close(fd);
    }
    qWarning("QtLocalPeer: the instance lock %s keeps being replaced", qUtf8Printable(path));
    return LockResult::Unavailable;
}

} // namespace

QtLocalPeer::QtLocalPeer(QObject* parent, const QString& appId)
    : QObject(parent)
    , m_id(appId.isEmpty() ? QCoreApplication::applicationFilePath().toLower() : appId)
    , m_socketName(socketNameFor(appId))
    , m_receptionLog(QStringLiteral("QtLocalPeer: Message reception failed"))
{
    detect();
}

QtLocalPeer::~QtLocalPeer()
{
    // A first instance that ends in order leaves nothing behind (a killed one leaves its record
    // and lock file, which the next start takes over). The lock file goes while still held, so a
    // start that opened it meanwhile sees it replaced and takes the lock on a new one.
    if (m_running || s_lockFd < 0)
        return;
    if (readState(m_socketName).owner == ::getpid())
        QFile::remove(statePath(m_socketName));
    QFile::remove(lockPath(m_socketName));
    ::close(s_lockFd);
    s_lockFd = -1;
}

QString QtLocalPeer::socketNameFor(const QString& appId)
{
    QString id = appId;
    QString prefix = id;
    if (id.isEmpty()) {
        id = QCoreApplication::applicationFilePath().toLower();
        prefix = id.section(QLatin1Char('/'), -1);
    }
    prefix.remove(QRegularExpression(QStringLiteral("[^a-zA-Z]")));
    prefix.truncate(6);

    const QByteArray idBytes = id.toUtf8();
    const quint16 checksum = qChecksum(idBytes.constData(), static_cast<uint>(idBytes.size()));

    // One folder per user takes the place of the session suffix.
    QString folder = KcPaths::runtimeDir();
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/qtsingleapp-") + prefix + QLatin1Char('-')
           + QString::number(checksum, 16);
}

void QtLocalPeer::detect()
{
    // Our first start takes the lock for good. A start that finds it held is a later one.
    const LockResult lock = takeLock(lockPath(m_socketName));
    if (lock == LockResult::HeldElsewhere) {
        m_running = true;
        return;
    }
    bool staleOwner = false;
    if (lock == LockResult::Taken) {
        const StateRecord before = readState(m_socketName);
        // A killed instance leaves its record and socket file behind; the lock went with it.
        if (before.owner > 0 && before.owner != ::getpid()) {
            qWarning("QtLocalPeer: taking over from an ended instance (pid %lld)", static_cast<long long>(before.owner));
            staleOwner = true;
        }
        if (!writeState(m_socketName, 0))
            qWarning("QtLocalPeer: cannot write the instance record %s", qUtf8Printable(statePath(m_socketName)));
    }
    listen(staleOwner);
}

void QtLocalPeer::listen(bool staleOwner)
{
    m_server = new QLocalServer(this);
    m_server->setMaxPendingConnections(kMaxPendingConnections);
    if (staleOwner)
        QLocalServer::removeServer(m_socketName);
    bool listening = m_server->listen(m_socketName);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // This process holds the lock, so nobody serves on a socket file that is left over.
        QLocalServer::removeServer(m_socketName);
        listening = m_server->listen(m_socketName);
    }
    if (!listening)
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s",
                 qUtf8Printable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection);
}

void QtLocalPeer::setReady(bool ready)
{
    if (s_lockFd < 0 || m_running)
        return;
    if (!writeState(m_socketName, ready ? 1 : 0))
        qWarning("QtLocalPeer: cannot write the instance record %s", qUtf8Printable(statePath(m_socketName)));
}

bool QtLocalPeer::sendMessage(const QString& message, int timeout)
{
    const StateRecord record = readState(m_socketName);
    if (record.ready != 1 || !ownerRuns(record.owner))
        return false;

    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        socket.connectToServer(m_socketName, QIODevice::ReadWrite);
        connected = socket.waitForConnected(timeout / 2);
        if (connected || attempt == 1)
            break;
        QThread::msleep(kRetryDelayMs);
    }
    if (!connected)
        return false;

    const QByteArray bytes = message.toUtf8();
    QByteArray frame;
    {
        QDataStream stream(&frame, QIODevice::WriteOnly);
        stream.writeBytes(bytes.constData(), static_cast<uint>(bytes.size()));
    }
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeout))
        return false;

    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (answer.size() < kAckSize) {
        const qint64 left = timeout - clock.elapsed();
        if (socket.bytesAvailable() == 0 && (left <= 0 || !socket.waitForReadyRead(int(left))))
            break;
        answer += socket.read(kAckSize - answer.size());
    }
    return answer == QByteArray(kAck, kAckSize);
}

void QtLocalPeer::receiveConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_incoming.size() >= kMaxPendingConnections) {
            receptionFailed(QStringLiteral("too many connections at once"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Incoming& incoming = m_incoming[socket];
        incoming.deadline = new QTimer(socket);
        incoming.deadline->setSingleShot(true);
        connect(incoming.deadline, &QTimer::timeout, this, [this, socket] {
            dropIncoming(socket, QStringLiteral("no complete message within %1 ms (%2)")
                                     .arg(kReceiveTimeoutMs)
                                     .arg(socket->errorString()));
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readIncoming(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (m_incoming.contains(socket))
                readIncoming(socket);
            if (m_incoming.contains(socket))
                dropIncoming(socket, socket->errorString());
        });
        incoming.deadline->start(kReceiveTimeoutMs);
        if (socket->bytesAvailable() > 0)
            readIncoming(socket);
    }
}

void QtLocalPeer::readIncoming(QLocalSocket* socket)
{
    auto it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    QByteArray& buffer = it->buffer;
    buffer += socket->readAll();
    if (buffer.size() < 4)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > quint32(kMaxMessageBytes)) {
        dropIncoming(socket, QStringLiteral("message of %1 bytes exceeds the limit of %2")
                                 .arg(length)
                                 .arg(kMaxMessageBytes));
        return;
    }
    if (quint32(buffer.size()) - 4 < length)
        return;

    const QString text = QString::fromUtf8(buffer.constData() + 4, int(length));
    delete it->deadline;
    m_incoming.erase(it);

    // The connection goes once the sender has read the answer and hung up, or after a second.
    socket->disconnect(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kAckWaitMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->write(kAck, kAckSize);
    socket->flush();
    emit messageReceived(text);
}

void QtLocalPeer::dropIncoming(QLocalSocket* socket, const QString& reason)
{
    auto it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    it->deadline->stop();
    m_incoming.erase(it);
    receptionFailed(reason);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void QtLocalPeer::receptionFailed(const QString& reason)
{
    // The reason may be a translated socket error: it goes to the log as it is, never as Latin-1.
    m_receptionLog.warning(QStringLiteral("QtLocalPeer: Message reception failed %1").arg(reason));
}
