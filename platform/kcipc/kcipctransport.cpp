/*
 * Moves framed texts between processes over Unix domain stream sockets in the runtime folder. The
 * listening socket only receives, and a separate outgoing connection to each other process only
 * sends. Incoming bytes pass through one decoder per connection to the hub's deliverToObjects.
 * Outgoing frames are fetched from the hub by writePending, which drops dead peers, scans the
 * folder for new ones and then writes in batches. The hub calls listen before its event loop and,
 * after it, a last writePending followed by shutDown, which flushes what is still queued.
 */
#include "kcipctransport.h"

#include "kcipcchannelhub.h"
#include "kcipcconstants.h"
#include "kcipclog.h"
#include "kcpaths.h"
#include "kcprocesses.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QVector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool fillAddress(const QByteArray& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    // A path that would fill sun_path completely is refused, so a zero byte from the memset still
    // ends it.
    if (path.size() >= int(sizeof(address->sun_path)))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

int closeKeepingErrno(int fd)
{
    // close may overwrite errno, which would hide the error that led here.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

} // namespace

KcIpcTransport::KcIpcTransport(KcIpcChannelHub* hub, int channel, const QString& runtimeDir,
                               QObject* parent)
    : QObject(parent)
    , m_hub(hub)
    , m_channel(channel)
    , m_runtimeDir(runtimeDir)
    , m_prefix(KcIpcConstants::socketPrefix(channel))
    , m_pid(::getpid())
{
    connect(&m_server, &QLocalServer::newConnection, this, &KcIpcTransport::onNewConnection);
}

KcIpcTransport::~KcIpcTransport()
{
    // After an explicit shutDown this finds the file flag cleared and both tables empty. Otherwise
    // it closes everything without waiting for unsent bytes.
    shutDown(0);
}

bool KcIpcTransport::listen()
{
    if (m_runtimeDir.isEmpty()) {
        qCWarning(lcKcIpc) << "no runtime folder: channel" << m_channel
                           << "can neither receive nor send";
        return false;
    }
    m_ownFileName = KcIpcConstants::socketFileName(m_channel, m_pid);
    const QByteArray finalPath = QFile::encodeName(m_runtimeDir + QLatin1Char('/') + m_ownFileName);
    const QByteArray bindPath = QFile::encodeName(
        m_runtimeDir + QLatin1Char('/') + KcIpcConstants::bindingFileName(m_channel, m_pid));
    sockaddr_un address;
    // Both names are checked, because the address built here holds the binding name while peers
    // connect to the final one.
    if (!fillAddress(bindPath, &address) || finalPath.size() > KcPaths::kMaxSocketPathBytes) {
        qCCritical(lcKcIpc) << "the runtime folder path is too long for a local socket:"
                            << m_runtimeDir;
        return false;
    }

    // Bound under a side name and renamed into place once it listens: a socket file under its
    // final name always has a listener while its process lives, so a refused connection means
    // a dead file that may be removed.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qCCritical(lcKcIpc) << "cannot create a local socket:" << std::strerror(errno);
        return false;
    }
    ::unlink(bindPath.constData());
    // bind fails if the path exists, so the unlink above clears a file left by an earlier process
    // that had the same pid.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(fd, KcIpcConstants::kListenBacklog) != 0) {
        qCCritical(lcKcIpc) << "cannot listen on" << bindPath << std::strerror(errno);
        ::close(fd);
        ::unlink(bindPath.constData());
        return false;
    }
    struct stat st = {};
    // The rename keeps the inode, so the socket goes on listening under its new name. It also
    // replaces, in one step, a leftover file that already has the final name.
    if (::rename(bindPath.constData(), finalPath.constData()) != 0
        || ::stat(finalPath.constData(), &st) != 0) {
        qCCritical(lcKcIpc) << "cannot put the socket in place at" << finalPath
                            << std::strerror(errno);
        ::close(fd);
        ::unlink(bindPath.constData());
        return false;
    }
    // Device and inode identify this very file, whatever is later bound under the same name;
    // removeOwnSocketFile compares both.
    m_ownDevice = st.st_dev;
    m_ownInode = st.st_ino;
    m_ownFileBound = true;
    // On success the server takes over the descriptor, so it is closed here only on failure.
    if (!m_server.listen(qintptr(fd))) {
        qCCritical(lcKcIpc) << "cannot serve the local socket" << finalPath
                            << m_server.errorString();
        ::close(fd);
        removeOwnSocketFile();
        return false;
    }
    qCDebug(lcKcIpc) << "channel" << m_channel << "listening on" << finalPath;
    return true;
}

void KcIpcTransport::shutDown(int flushMs)
{
    // The file goes first, so that processes scanning the folder from now on no longer find this
    // one.
    removeOwnSocketFile();
    m_server.close();
    const QList<QLocalSocket*> incoming = m_incoming.keys();
    // The table is emptied and the signals are cut before the sockets are deleted, so that closing
    // them does not call back into onIncomingGone.
    m_incoming.clear();
    for (QLocalSocket* socket : incoming) {
        socket->disconnect(this);
        delete socket;
    }

    QElapsedTimer clock;
    clock.start();
    const QHash<QString, QLocalSocket*> peers = m_peers;
    m_peers.clear();
    for (QLocalSocket* socket : peers) {
        socket->disconnect(this);
        while (socket->bytesToWrite() > 0 && socket->state() == QLocalSocket::ConnectedState) {
            // flushMs is one budget shared by all peers: with 2000, if the first takes 1500 ms, at
            // most 500 remain for the next. With 0 nothing waits.
            const qint64 left = flushMs - clock.elapsed();
            if (left <= 0 || !socket->waitForBytesWritten(int(left)))
                break;
        }
        if (socket->bytesToWrite() > 0)
            qCWarning(lcKcIpc) << "channel" << m_channel << "closing with"
                               << socket->bytesToWrite() << "bytes unsent to a peer";
        delete socket;
    }
}

void KcIpcTransport::removeOwnSocketFile()
{
    if (!m_ownFileBound)
        return;
    m_ownFileBound = false;
    // Only our own file: a later hub of this process may have bound the same name.
    const QByteArray path = QFile::encodeName(m_runtimeDir + QLatin1Char('/') + m_ownFileName);
    struct stat st = {};
    if (::stat(path.constData(), &st) == 0 && st.st_dev == m_ownDevice
        && st.st_ino == m_ownInode)
        ::unlink(path.constData());
}

void KcIpcTransport::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        m_incoming.insert(socket, KcIpcFrameDecoder());
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket] { onIncomingReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { onIncomingGone(socket); });
        // Bytes that arrived before readyRead was connected would otherwise lie unread until more
        // came.
        if (socket->bytesAvailable() > 0)
            onIncomingReadable(socket);
    }
}

void KcIpcTransport::onIncomingReadable(QLocalSocket* socket)
{
    auto it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    const QStringList texts = it->feed(socket->readAll());
    for (const QString& text : texts)
        m_hub->deliverToObjects(text);
}

void KcIpcTransport::onIncomingGone(QLocalSocket* socket)
{
    auto it = m_incoming.find(socket);
    if (it == m_incoming.end())
        return;
    // A peer may write and close at once, so its last bytes are decoded before the decoder is
    // discarded.
    if (socket->bytesAvailable() > 0) {
        for (const QString& text : it->feed(socket->readAll()))
            m_hub->deliverToObjects(text);
    }
    if (it->hasPartialFrame())
        qCWarning(lcKcIpc) << "a peer of channel" << m_channel
                           << "went away in the middle of a text; that text is dropped";
    m_incoming.erase(it);
    // This runs inside a signal of the same socket, so deleting it directly would pull it away
    // from under its own code.
    socket->deleteLater();
}

void KcIpcTransport::writePending()
{
    // Taking the frames also clears the hub's wake flag, so later texts post a new wake-up even
    // when this call returns early.
    const QList<QByteArray> frames = m_hub->takePending();
    if (frames.isEmpty())
        return;
    if (m_runtimeDir.isEmpty()) {
        if (!m_warnedNoFolder)
            qCWarning(lcKcIpc) << "no runtime folder: texts on channel" << m_channel << "are lost";
        m_warnedNoFolder = true;
        return;
    }
    // This order matters: rescanPeers keeps a name that is already in the table without connecting
    // again, so a dead connection has to leave the table first.
    dropClosedPeers();
    rescanPeers();
    if (m_peers.isEmpty())
        return; // nobody listens: the texts are lost, as callers expect

    // Small texts go out together; large ones one by one, so a batch stays bounded.
    QByteArray batch;
    for (const QByteArray& frame : frames) {
        // The limit is 1,048,576 bytes: with 1,000,000 gathered, a frame of 100,000 sends the
        // batch off and starts the next one. A frame above the limit goes out alone.
        if (!batch.isEmpty() && batch.size() + frame.size() > KcIpcConstants::kBatchBytes) {
            writeToPeers(batch);
            batch.clear();
        }
        if (batch.isEmpty())
            batch = frame; // shared, not copied, when it goes out alone
        else
            batch.append(frame);
    }
    writeToPeers(batch);
}

void KcIpcTransport::writeToPeers(const QByteArray& bytes)
{
    for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it) {
        QLocalSocket* socket = it.value();
        // The whole batch is skipped for this peer, never a part of it, so its stream still breaks
        // only between frames. With 63.5 MiB waiting, a batch of 1 MiB exceeds the 64 MiB limit;
        // the other peers still get it.
        if (socket->bytesToWrite() + bytes.size() > KcIpcConstants::kMaxPendingBytesPerPeer) {
            if (!m_backloggedPeers.contains(it.key())) {
                m_backloggedPeers.insert(it.key());
                qCWarning(lcKcIpc) << "peer" << it.key() << "does not read; texts to it are dropped";
            }
            continue;
        }
        // Forgetting a peer that has caught up lets a later backlog be logged again.
        m_backloggedPeers.remove(it.key());
        // What the kernel does not take at once stays in the socket's buffer, for the event loop
        // or the flush in shutDown to write.
        socket->write(bytes);
    }
}

void KcIpcTransport::dropClosedPeers()
{
    // A peer that stopped may not have been noticed yet by the event loop; writing to it would
    // lose the texts even when the same process listens again under the same name.
    if (m_peers.isEmpty())
        return;
    QVector<pollfd> fds;
    // Each name has the index of its descriptor, so the loop below does not walk m_peers while
    // dropPeer changes it.
    QVector<QString> names;
    fds.reserve(m_peers.size());
    names.reserve(m_peers.size());
    for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it) {
        pollfd entry = {};
        entry.fd = int(it.value()->socketDescriptor());
        // Only POLLRDHUP, the peer closing its sending side, has to be requested; poll reports
        // POLLHUP, POLLERR and POLLNVAL regardless.
        entry.events = POLLRDHUP;
        fds.append(entry);
        names.append(it.key());
    }
    // A timeout of zero only looks, without waiting. If poll fails, the peers are kept as they
    // are.
    if (::poll(fds.data(), nfds_t(fds.size()), 0) <= 0)
        return;
    for (int i = 0; i < fds.size(); ++i) {
        if (fds.at(i).revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
            dropPeer(names.at(i));
    }
}

void KcIpcTransport::rescanPeers()
{
    const QByteArray folder = QFile::encodeName(m_runtimeDir);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        qCWarning(lcKcIpc) << "cannot read the runtime folder" << m_runtimeDir
                           << std::strerror(errno);
        // Peers already connected stay in use, since the clean-up at the end is not reached.
        return;
    }
    const QString suffix = KcIpcConstants::socketSuffix();
    QSet<QString> present;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // For channel 3, "kcipc-3-4120.sock" passes and gives pid 4120. The dash that ends the
        // prefix keeps channel 31 out, and the leading dot of a binding name fails the prefix.
        if (!name.startsWith(m_prefix) || !name.endsWith(suffix))
            continue;
        bool numeric = false;
        const qint64 pid =
            name.midRef(m_prefix.size(), name.size() - m_prefix.size() - suffix.size())
                .toLongLong(&numeric);
        // Skipping the own pid is what keeps a text from coming back to the process that sent it.
        if (!numeric || pid <= 0 || pid == m_pid)
            continue;
        if (m_peers.contains(name)) {
            present.insert(name);
            continue;
        }
        if (!KcProcesses::isPidAlive(pid)) {
            prune(name, "its process is gone");
            continue;
        }
        // A live pid is not proof of a listener, because the system may have given the number to
        // another process. The connection attempt decides.
        switch (connectPeer(name)) {
        case ConnectResult::Connected:
            present.insert(name);
            break;
        case ConnectResult::Refused:
            prune(name, "it refuses connections");
            break;
        // The file stays and the name enters neither set, so the next writePending tries again.
        case ConnectResult::Busy:
            qCWarning(lcKcIpc) << "peer" << name << "is busy; texts to it are dropped this time";
            break;
        // This covers a file that vanished between the listing and the connect, which leaves
        // nothing to remove.
        case ConnectResult::Gone:
            break;
        }
    }
    ::closedir(dir);

    // A peer whose file went away has stopped listening; its connection ends with it.
    const QList<QString> known = m_peers.keys();
    // keys() returned a separate list, so dropPeer can remove entries during the walk.
    for (const QString& name : known) {
        if (!present.contains(name))
            dropPeer(name);
    }
}

// On Connected the peer is already in m_peers and can be written to. The other results tell
// rescanPeers about the file: Refused has it removed, Busy and Gone leave it alone.
KcIpcTransport::ConnectResult KcIpcTransport::connectPeer(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(m_runtimeDir + QLatin1Char('/') + fileName);
    sockaddr_un address;
    if (!fillAddress(path, &address))
        return ConnectResult::Gone;

    // A blocking connect bounded by the send timeout: it only waits when the peer's accept
    // queue is full, and Qt's own connect cannot be written to before it completes.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qCWarning(lcKcIpc) << "cannot create a local socket:" << std::strerror(errno);
        return ConnectResult::Busy;
    }
    timeval timeout = {};
    timeout.tv_sec = KcIpcConstants::kConnectTimeoutMs / 1000;
    // Split because tv_usec must stay below one million: 500 ms becomes 0 seconds and 500,000
    // microseconds.
    timeout.tv_usec = (KcIpcConstants::kConnectTimeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    int rc = 0;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } while (rc != 0 && errno == EINTR);
    // A connect repeated after a signal may report that the socket is already connected, which
    // counts as success.
    if (rc != 0 && errno != EISCONN) {
        const int error = errno;
        closeKeepingErrno(fd);
        switch (error) {
        case ECONNREFUSED:
            return ConnectResult::Refused;
        case ENOENT:
            return ConnectResult::Gone;
        default:
            qCDebug(lcKcIpc) << "connecting to" << fileName << "failed:" << std::strerror(error);
            return ConnectResult::Busy;
        }
    }
    // A zero timeval switches the send timeout off again. The descriptor then becomes
    // non-blocking, as a slow peer must not hold up the hub thread's event loop.
    const timeval none = {};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof(none));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    auto* socket = new QLocalSocket(this);
    // On success the socket owns the descriptor; on failure it is still ours to close.
    if (!socket->setSocketDescriptor(qintptr(fd), QLocalSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        qCWarning(lcKcIpc) << "cannot use the connection to" << fileName << socket->errorString();
        ::close(fd);
        delete socket;
        return ConnectResult::Busy;
    }
    // Peers never answer; reading only notices when they go away.
    connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QLocalSocket::disconnected, this, [this, fileName] { dropPeer(fileName); });
    // Losing a connection can raise both this signal and disconnected. The first one removes the
    // peer and cuts the connections to this object.
    connect(socket, &QLocalSocket::errorOccurred, this,
            [this, fileName](QLocalSocket::LocalSocketError error) {
                if (error != QLocalSocket::PeerClosedError)
                    qCDebug(lcKcIpc) << "connection to" << fileName << "failed:" << error;
                dropPeer(fileName);
            });
    m_peers.insert(fileName, socket);
    qCDebug(lcKcIpc) << "channel" << m_channel << "connected to" << fileName;
    return ConnectResult::Connected;
}

void KcIpcTransport::dropPeer(const QString& fileName)
{
    // take returns null for an unknown name, so a repeated call does nothing.
    QLocalSocket* socket = m_peers.take(fileName);
    m_backloggedPeers.remove(fileName);
    if (!socket)
        return;
    // Cut before deletion, because the handlers know the peer only by file name: a late signal
    // from this socket could otherwise drop a newer connection under that name. Deletion is
    // deferred since this may run inside one of the socket's signals.
    socket->disconnect(this);
    socket->deleteLater();
}

void KcIpcTransport::prune(const QString& fileName, const char* why)
{
    const QString path = m_runtimeDir + QLatin1Char('/') + fileName;
    // ENOENT is passed over in silence: another process scanning the same folder may have removed
    // the leftover first.
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        qCInfo(lcKcIpc) << "removed the leftover socket" << fileName << "-" << why;
    else if (errno != ENOENT)
        qCWarning(lcKcIpc) << "cannot remove the leftover socket" << path << std::strerror(errno);
}
