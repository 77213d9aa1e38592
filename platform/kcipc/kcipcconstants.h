#pragma once

#include <QString>
#include <QtGlobal>

// Wire format, names and limits of the IPC channel.
namespace KcIpcConstants {

// A frame is a 4-byte big-endian length followed by that many bytes of UTF-8.
constexpr int kFrameHeaderBytes = 4;
// Longest text a frame may carry; a longer one is dropped with a log line, on either side.
constexpr quint32 kMaxTextBytes = 16u * 1024u * 1024u;
// Texts waiting together are written in batches of about this size.
constexpr int kBatchBytes = 1024 * 1024;
// Bytes that may wait for one slow peer before further texts to it are dropped.
constexpr qint64 kMaxPendingBytesPerPeer = 64ll * 1024 * 1024;
// How long connecting to a peer whose accept queue is full may wait.
constexpr int kConnectTimeoutMs = 500;
// How long a hub that is going away waits for its last texts to be written.
constexpr int kFlushOnStopMs = 2000;
constexpr int kListenBacklog = 128;

// Each process listens on "<runtime folder>/kcipc-<channel>-<pid>.sock".
inline QString socketPrefix(int channel)
{
    return QStringLiteral("kcipc-%1-").arg(channel);
}
inline QString socketSuffix()
{
    return QStringLiteral(".sock");
}
inline QString socketFileName(int channel, qint64 pid)
{
    return socketPrefix(channel) + QString::number(pid) + socketSuffix();
}
// Where the socket is bound before it is renamed into place, so that a socket file under its
// final name always has a listener while its process lives.
inline QString bindingFileName(int channel, qint64 pid)
{
    return QStringLiteral(".kcipc-%1-%2.new").arg(channel).arg(pid);
}

} // namespace KcIpcConstants
