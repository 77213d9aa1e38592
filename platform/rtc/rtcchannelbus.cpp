/*
 * Finds the other engines of a channel through a folder and talks to them over loopback UDP.
 * join() opens the socket, gets the key, writes the member file and only then starts the bus
 * thread. That thread greets the listed members, then loops: it sends what update() and
 * sendStreamMessage() left under m_mutex, beats, drops silent peers and passes arriving datagrams
 * to handle(), which keeps m_peers and calls the listener. leave() stops the thread before it
 * closes what the thread uses.
 */
#include "rtcchannelbus.h"

#include "kcjsontext.h"
#include "rtclog.h"

#include <kcpaths.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <chrono>
#include <thread>
#include <QSaveFile>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kcrtc {

namespace {

constexpr int kProtocol = 1;
constexpr int kMaxPictureSide = 7680;
constexpr int kMaxFps = 120;

// Signal 0 delivers nothing and only checks that the process exists. EPERM also means it exists,
// under another user. Zero and negative pids are refused first because kill() takes them as
// process groups.
bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// A whole number within [low, high] or nothing.
bool readInt(const QJsonObject& o, const char* key, qint64 low, qint64 high, qint64* out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (d != double(qint64(d)) || d < double(low) || d > double(high))
        return false;
    *out = qint64(d);
    return true;
}

// Fails as a whole on a missing or out-of-range field; an absent video object reads as an empty
// one and fails on its "on" flag. info may be partly filled by then, so callers must not use it
// after false.
bool readPeerInfo(const QJsonObject& o, RtcPeerInfo* info)
{
    qint64 uid = 0;
    if (!readInt(o, "uid", 0, 0xFFFFFFFFll, &uid) || !o.value(QLatin1String("broadcaster")).isBool())
        return false;
    info->uid = UserId(uid);
    info->broadcaster = o.value(QLatin1String("broadcaster")).toBool();
    const QJsonObject video = o.value(QLatin1String("video")).toObject();
    qint64 w = 0, h = 0, fps = 0;
    if (!video.value(QLatin1String("on")).isBool() || !readInt(video, "w", 0, kMaxPictureSide, &w)
        || !readInt(video, "h", 0, kMaxPictureSide, &h) || !readInt(video, "fps", 0, kMaxFps, &fps))
        return false;
    // Zero sizes and rates pass the range check but count as no video: "on" with 1280 x 720 at 0
    // fps gives sendsVideo false, while width and height are still kept.
    info->sendsVideo = video.value(QLatin1String("on")).toBool() && w > 0 && h > 0 && fps > 0;
    info->width = int(w);
    info->height = int(h);
    info->fps = int(fps);
    return true;
}

} // namespace

RtcChannelBus::RtcChannelBus(Listener* listener)
    : m_listener(listener)
{
}

RtcChannelBus::~RtcChannelBus()
{
    leave();
}

QString RtcChannelBus::busRoot()
{
    // Classrooms on one machine keep separate runtime roots (single instance, IPC channels); a
    // shared bus root lets them still meet in one channel.
    const QString shared = qEnvironmentVariable(kBusDirVariable);
    if (!shared.isEmpty())
        return QDir::cleanPath(QFileInfo(shared).absoluteFilePath());
    return KcPaths::runtimeDir();
}

QString RtcChannelBus::channelFolder(const QString& channel)
{
    const QString root = busRoot();
    if (root.isEmpty())
        return {};
    // Hashing turns any channel text into a fixed, path-friendly name: 16 hex digits, the first 64
    // bits of the SHA-1.
    const QByteArray hash = QCryptographicHash::hash(channel.toUtf8(), QCryptographicHash::Sha1).toHex();
    return root + QStringLiteral("/kcrtc/") + QString::fromLatin1(hash.left(16));
}

QByteArray RtcChannelBus::channelKey(const QString& folder)
{
    // Made by the first engine of the channel, in its private folder: only engines of this user
    // (and of the lessons sharing the bus folder) can read it, so only they are taken as members.
    const QString path = folder + QStringLiteral("/channel.key");
    QFile made(path);
    // NewOnly makes creation exclusive, so of several engines starting together just one writes
    // the key and the others fall through to the reading loop.
    if (made.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray key(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
        const QByteArray text = key.toHex();
        if (made.write(text) != text.size() || !made.flush()) {
            made.remove();
            return {};
        }
        return text;
    }
    // Another engine made it: its text may still be on its way.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.read(128).trimmed();
            if (text.size() == 64)
                return text;
        }
        // 50 tries of 10 ms wait about half a second for the maker to finish before the join
        // fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

bool RtcChannelBus::join(const QString& channel, const RtcPeerInfo& self)
{
    // Ends an earlier membership first, since the socket, port, channel and key set below are read
    // by the bus thread without a lock and must not change while it runs.
    leave();
    const QString folder = channelFolder(channel);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcKcRtc) << "no folder for the channel; other engines will not be seen";
        return false;
    }
    ::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() reads it back below, as other members
    // need it to reach this engine.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0
        || ::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcKcRtc) << "channel socket failed:" << strerror(errno);
        leave();
        return false;
    }
    m_port = ntohs(addr.sin_port);
    m_channel = channel;
    m_key = channelKey(folder);
    if (m_key.isEmpty()) {
        qCWarning(lcKcRtc) << "no key for the channel in" << folder << "; other engines will not be seen";
        leave();
        return false;
    }

    const QJsonObject member {{"uid", double(self.uid)}, {"port", m_port}, {"pid", double(::getpid())}};
    // The port keeps the names apart when one process runs several engines. The file comes after
    // the bind, so a member that reads it finds the socket already able to queue its datagram.
    m_memberFile = folder + QStringLiteral("/%1-%2.member").arg(::getpid()).arg(m_port);
    // QSaveFile moves the finished file into place on commit, so a joining engine never reads half
    // a listing.
    QSaveFile file(m_memberFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(member).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        qCWarning(lcKcRtc) << "cannot list this engine in" << folder;
        m_memberFile.clear();
        leave();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_self = self;
        m_selfChanged = false;
        m_stopping = false;
        m_outgoing.clear();
    }
    m_peers.clear();
    m_thread = std::thread([this] { run(); });
    pthread_setname_np(m_thread.native_handle(), "kcrtc-channel");
    return true;
}

void RtcChannelBus::update(const RtcPeerInfo& self)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_self == self)
            return;
        m_self = self;
        m_selfChanged = true;
    }
    wake();
}

// Only queues the message; the bus thread sends it to the peers known at that moment. join()
// clears the queue, and what is still queued when the thread sees m_stopping is dropped.
void RtcChannelBus::sendStreamMessage(int streamId, const QByteArray& data)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outgoing.emplace_back(streamId, data);
    }
    wake();
}

// Also cleans up after a join() that failed halfway, and may be called repeatedly. The thread is
// joined before the socket closes because it sends the goodbye itself. Not to be called from a
// listener call: that runs on the bus thread, which cannot join itself.
void RtcChannelBus::leave()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        wake();
        m_thread.join();
    }
    if (!m_memberFile.isEmpty()) {
        QFile::remove(m_memberFile);
        m_memberFile.clear();
    }
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    for (int& fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_peers.clear();
}

// One byte in the pipe makes poll() return. The pipe does not block; if it is full the write
// fails, but then poll() has a reason to return anyway, so the result is ignored.
void RtcChannelBus::wake()
{
    if (m_wakePipe[1] >= 0) {
        const char byte = 1;
        (void)!::write(m_wakePipe[1], &byte, 1);
    }
}

// Builds the fields all datagrams share. handle() checks the peer fields before it looks at the
// type, so even a goodbye has to carry them.
QJsonObject RtcChannelBus::message(const char* type) const
{
    // m_mutex held by the caller
    return QJsonObject {
        {"kcrtc", kProtocol},
        {"key", QString::fromLatin1(m_key)},
        {"type", QLatin1String(type)},
        {"channel", m_channel},
        {"uid", double(m_self.uid)},
        {"pid", double(::getpid())},
        {"broadcaster", m_self.broadcaster},
        {"video", QJsonObject {{"on", m_self.sendsVideo}, {"w", m_self.width}, {"h", m_self.height}, {"fps", m_self.fps}}},
    };
}

void RtcChannelBus::sendTo(quint16 port, const QJsonObject& message)
{
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::sendto(m_socket, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr*>(&addr),
                 sizeof(addr))
        < 0)
        qCDebug(lcKcRtc) << "datagram to port" << port << "not sent:" << strerror(errno);
}

void RtcChannelBus::run()
{
    greetListedMembers();
    auto nextBeat = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeartbeatMs);
    for (;;) {
        bool changed = false;
        // Shared state is taken in one short lock and sent after its release, so callers of
        // update() and sendStreamMessage() do not wait for the socket.
        std::deque<std::pair<int, QByteArray>> outgoing;
        QJsonObject leaveMessage;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                leaveMessage = message("leave");
            changed = m_selfChanged;
            m_selfChanged = false;
            outgoing.swap(m_outgoing);
        }
        if (!leaveMessage.isEmpty()) {
            for (const auto& peer : m_peers)
                sendTo(peer.first, leaveMessage);
            return;
        }
        for (const auto& out : outgoing) {
            QJsonObject msg;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                msg = message("msg");
            }
            msg.insert(QStringLiteral("stream"), out.first);
            msg.insert(QStringLiteral("data"), QString::fromLatin1(out.second.toBase64()));
            for (const auto& peer : m_peers)
                sendTo(peer.first, msg);
        }
        const auto now = std::chrono::steady_clock::now();
        if (changed || now >= nextBeat) {
            beat();
            expire();
            nextBeat = now + std::chrono::milliseconds(kHeartbeatMs);
        }
        // The wait ends at the next beat at the latest: with a beat at 0 ms and a wake at 400 ms,
        // the next poll() waits 600 ms.
        const int timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(nextBeat - now).count());
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, std::max(0, timeout)) < 0 && errno != EINTR) {
            qCWarning(lcKcRtc) << "channel poll failed:" << strerror(errno);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (fds[1].revents & POLLIN) {
            char drain[64];
            // Without draining, poll() would return at once each time. Callers change the state
            // before they write the byte, so the next pass sees the change whose byte is taken
            // here.
            while (::read(m_wakePipe[0], drain, sizeof(drain)) > 0) {
            }
        }
        if (fds[0].revents & POLLIN)
            receive();
    }
}

// Sends "join" to the listed live members but adds no peer: a member enters m_peers only when its
// own datagram reaches handle().
void RtcChannelBus::greetListedMembers()
{
    const QString folder = QFileInfo(m_memberFile).path();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.member")}, QDir::Files);
    QJsonObject hello;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hello = message("join");
    }
    for (const QString& name : files) {
        const QString path = folder + QLatin1Char('/') + name;
        if (path == m_memberFile)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject member = KcJsonText::parse(file.read(1024)).object();
        qint64 port = 0, pid = 0;
        if (!readInt(member, "port", 1, 65535, &port) || !readInt(member, "pid", 1, 0x7FFFFFFF, &pid)) {
            qCWarning(lcKcRtc) << "member file" << name << "is malformed; skipped";
            continue;
        }
        if (!processAlive(pid)) {
            QFile::remove(path); // left behind by an engine that ended without leaving
            continue;
        }
        sendTo(quint16(port), hello);
    }
}

void RtcChannelBus::receive()
{
    // The spare byte shows oversize: 4096 bytes pass, while a longer datagram is cut to 4097 and
    // dropped below.
    char buffer[kMaxDatagram + 1];
    for (;;) {
        sockaddr_in from {};
        socklen_t len = sizeof(from);
        const ssize_t n = ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return;
        if (n > kMaxDatagram || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) {
            qCWarning(lcKcRtc) << "channel datagram dropped: too long or not from loopback";
            continue;
        }
        QJsonParseError error;
        const QJsonDocument doc = KcJsonText::parse(QByteArray(buffer, int(n)), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            qCWarning(lcKcRtc) << "channel datagram dropped: not a JSON object";
            continue;
        }
        handle(doc.object(), ntohs(from.sin_port));
    }
}

void RtcChannelBus::handle(const QJsonObject& message, quint16 fromPort)
{
    const QString type = message.value(QLatin1String("type")).toString();
    RtcPeerInfo info;
    qint64 pid = 0;
    const QByteArray key = message.value(QLatin1String("key")).toString().toLatin1();
    // Length and byte differences gather in one value without an early exit, so the time taken
    // does not show how much matched. A missing key has length 0, and 0 ^ 64 is already nonzero.
    int difference = key.size() ^ m_key.size();
    for (int i = 0; i < key.size() && i < m_key.size(); ++i)
        difference |= key.at(i) ^ m_key.at(i);
    if (difference != 0) {
        qCWarning(lcKcRtc) << "channel datagram dropped: it does not carry the channel's key";
        return;
    }
    // The fromPort == m_port test drops what this engine sent to itself, which would otherwise
    // make it its own peer.
    if (message.value(QLatin1String("kcrtc")).toInt() != kProtocol
        || message.value(QLatin1String("channel")).toString() != m_channel || fromPort == m_port
        || !readInt(message, "pid", 1, 0x7FFFFFFF, &pid) || !readPeerInfo(message, &info)) {
        qCWarning(lcKcRtc) << "channel datagram dropped: malformed or for another channel";
        return;
    }
    auto it = m_peers.find(fromPort);
    if (type == QLatin1String("leave")) {
        if (it != m_peers.end()) {
            const UserId uid = it->second.info.uid;
            // Erased before reportGone(), whose search for the uid must find only other entries.
            m_peers.erase(it);
            reportGone(uid, false);
        }
        return;
    }
    if (type == QLatin1String("msg")) {
        // Messages count only from ports already introduced by a join, hello or beat, so the
        // listener has heard of the uid first.
        if (it == m_peers.end())
            return;
        qint64 stream = 0;
        const QByteArray data = QByteArray::fromBase64(message.value(QLatin1String("data")).toString().toLatin1());
        if (!readInt(message, "stream", 1, 0x7FFFFFFF, &stream) || data.size() > kMaxStreamMessageLength) {
            qCWarning(lcKcRtc) << "stream message dropped: malformed";
            return;
        }
        it->second.lastSeen = std::chrono::steady_clock::now();
        m_listener->onPeerStreamMessage(it->second.info.uid, int(stream), data);
        return;
    }
    if (type != QLatin1String("join") && type != QLatin1String("hello") && type != QLatin1String("beat")) {
        qCWarning(lcKcRtc) << "channel datagram dropped: unknown type" << type;
        return;
    }
    // Only "join" is answered; answering "hello" too would bounce replies for ever. When A joins,
    // B replies and reports A, and A reports B on getting the reply.
    if (type == QLatin1String("join")) {
        QJsonObject reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            reply = this->message("hello");
        }
        sendTo(fromPort, reply);
    }
    const auto now = std::chrono::steady_clock::now();
    // A "beat" introduces a peer as well, so a lost "hello" is made up for by the member's next
    // heartbeat.
    if (it == m_peers.end()) {
        m_peers[fromPort] = Peer {info, pid, now};
        m_listener->onPeerJoined(info);
        return;
    }
    it->second.lastSeen = now;
    if (it->second.info != info) {
        it->second.info = info;
        m_listener->onPeerUpdated(info);
    }
}

void RtcChannelBus::beat()
{
    QJsonObject msg;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        msg = message("beat");
    }
    for (const auto& peer : m_peers)
        sendTo(peer.first, msg);
}

// Beats come every 1000 ms and the limit is 3500 ms, so a peer may miss three in a row. One last
// seen at 0 ms and silent since falls out at the first check after 3500 ms.
void RtcChannelBus::expire()
{
    const auto limit = std::chrono::steady_clock::now() - std::chrono::milliseconds(kPeerTimeoutMs);
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        if (it->second.lastSeen < limit) {
            const UserId uid = it->second.info.uid;
            it = m_peers.erase(it);
            reportGone(uid, true);
        } else {
            ++it;
        }
    }
}

void RtcChannelBus::reportGone(UserId uid, bool dropped)
{
    // A classroom started again joins under its uid from a new port before its old engine's
    // heartbeat runs out: the user is still in the channel through the new one.
    for (const auto& peer : m_peers) {
        if (peer.second.info.uid == uid) {
            m_listener->onPeerUpdated(peer.second.info);
            return;
        }
    }
    m_listener->onPeerLeft(uid, dropped);
}

} // namespace kcrtc
