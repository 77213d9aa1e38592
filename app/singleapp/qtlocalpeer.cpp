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
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <unistd.h>

namespace {

constexpr int kSegmentSize = 32;
constexpr int kReadyIndex = 0; // first integer: 1 ready, 0 starting
constexpr int kOwnerIndex = 1; // second integer: the owning process's id
const char kAck[] = "ack";
constexpr int kAckSize = 3;
constexpr int kAckWaitMs = 1000;
constexpr int kRetryDelayMs = 250;

// The segment of this process, held until the process ends, and the lock guarding its content
// against the reads of later starts (a native key gets no lock of its own from QSharedMemory).
QSharedMemory s_segment;
QSystemSemaphore s_segmentLock{QString()};

QString segmentKey(const QString& socketName)
{
    return socketName + QStringLiteral("-shm");
}

QString lockKey(const QString& socketName)
{
    return socketName + QStringLiteral("-lock");
}

// Creates the segment and attaches s_segment to it. The system key is ftok() of the key file, which
// keeps only the low 16 bits of its inode: "already exists" right after a failed attach means the
// new key file maps onto another segment on the same file system (a live one, or one a killed
// process left). The colliding file is moved aside, holding its inode, and the next one gets
// another. The creating is done on a scratch object: after a failed create Qt refuses every later
// attach or create of a native-key object, and s_segment lives as long as the process.
bool createSegment(const QString& key, QString* reason)
{
    constexpr int kKeyAttempts = 8;
    QStringList movedAside;
    bool attached = false;
    for (int attempt = 1; attempt <= kKeyAttempts && !attached; ++attempt) {
        QSharedMemory creator;
        creator.setNativeKey(key);
        if (creator.create(kSegmentSize)) {
            attached = s_segment.attach();
            if (!attached)
                *reason = s_segment.errorString();
            break;
        }
        *reason = creator.errorString();
        if (creator.error() != QSharedMemory::AlreadyExists)
            break;
        const QString aside = key + QStringLiteral(".taken-") + QString::number(attempt);
        QFile::remove(aside);
        if (QFile::rename(key, aside))
            movedAside.append(aside);
        else if (QFile::exists(key))
            break;
    }
    for (const QString& path : qAsConst(movedAside))
        QFile::remove(path);
    return attached;
}

struct SegmentRecord
{
    int ready = 0;
    qint64 owner = 0;
};

SegmentRecord readRecord(const QSharedMemory& segment)
{
    SegmentRecord record;
    const int* ints = static_cast<const int*>(segment.constData());
    record.ready = ints[kReadyIndex];
    record.owner = ints[kOwnerIndex];
    return record;
}

void writeRecord(QSharedMemory& segment, int ready)
{
    int* ints = static_cast<int*>(segment.data());
    std::memset(ints, 0, kSegmentSize);
    ints[kReadyIndex] = ready;
    ints[kOwnerIndex] = static_cast<int>(::getpid());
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

class SemaphoreLocker
{
public:
    explicit SemaphoreLocker(QSystemSemaphore& semaphore) : m_semaphore(semaphore)
    {
        m_locked = m_semaphore.acquire();
        if (!m_locked)
            qWarning("QtLocalPeer: cannot lock %s: %s", qUtf8Printable(m_semaphore.key()),
                     qUtf8Printable(m_semaphore.errorString()));
    }
    ~SemaphoreLocker()
    {
        if (m_locked)
            m_semaphore.release();
    }

private:
    QSystemSemaphore& m_semaphore;
    bool m_locked = false;
};

} // namespace

QtLocalPeer::QtLocalPeer(QObject* parent, const QString& appId)
    : QObject(parent)
    , m_id(appId.isEmpty() ? QCoreApplication::applicationFilePath().toLower() : appId)
    , m_socketName(socketNameFor(appId))
    , m_receptionLog(QStringLiteral("QtLocalPeer: Message reception failed"))
{
    detect();
}

QtLocalPeer::~QtLocalPeer() = default;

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
    QSystemSemaphore detection(m_socketName, 1, QSystemSemaphore::Open);
    const bool serialised = detection.acquire();
    if (!serialised)
        qWarning("QtLocalPeer: cannot serialise the start-up check: %s",
                 qUtf8Printable(detection.errorString()));

    s_segmentLock.setKey(lockKey(m_socketName), 1, QSystemSemaphore::Open);
    s_segment.setNativeKey(segmentKey(m_socketName));

    bool staleOwner = false;
    if (s_segment.attach()) {
        SegmentRecord record;
        {
            SemaphoreLocker locker(s_segmentLock);
            record = readRecord(s_segment);
        }
        if (ownerRuns(record.owner)) {
            m_running = true;
        } else {
            // A killed instance leaves its segment behind; it must not lock the program out.
            qWarning("QtLocalPeer: taking over the segment of an ended instance (pid %lld)",
                     static_cast<long long>(record.owner));
            // Its lock is left behind too: own it from now on, so it goes when this process ends.
            s_segmentLock.setKey(lockKey(m_socketName), 1, QSystemSemaphore::Create);
            SemaphoreLocker locker(s_segmentLock);
            writeRecord(s_segment, 0);
            staleOwner = true;
        }
    } else if (QString reason; createSegment(segmentKey(m_socketName), &reason)) {
        SemaphoreLocker locker(s_segmentLock);
        writeRecord(s_segment, 0);
    } else {
        qWarning("QtLocalPeer: cannot create the instance segment: %s", qUtf8Printable(reason));
    }

    if (serialised)
        detection.release();

    if (!m_running)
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
        // This process owns the segment, so nobody serves on a socket file that is left over.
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
    if (!s_segment.isAttached())
        return;
    SemaphoreLocker locker(s_segmentLock);
    writeRecord(s_segment, ready ? 1 : 0);
}

bool QtLocalPeer::sendMessage(const QString& message, int timeout)
{
    {
        QSharedMemory segment;
        segment.setNativeKey(segmentKey(m_socketName));
        if (!segment.attach())
            return false;
        SegmentRecord record;
        {
            SemaphoreLocker locker(s_segmentLock);
            record = readRecord(segment);
        }
        segment.detach();
        if (record.ready != 1 || !ownerRuns(record.owner))
            return false;
    }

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
