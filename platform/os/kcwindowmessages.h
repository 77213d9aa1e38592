#pragma once

#include "kcos_global.h"

#include <QByteArray>
#include <QList>

// Registered window messages, mapped onto local sockets: a process that takes messages opens an
// endpoint (KcMessageEndpoint) in the per-user runtime folder, named by its process id. Finding
// a process's window is finding its endpoint; posting writes one message name to it.
namespace KcWindowMessages {

// The only names an endpoint passes on; anything else is ignored.
constexpr char ScreenShareInit[] = "ZQT_SCREENSHARE_INIT";
constexpr char ScreenShareStart[] = "ZQT_SCREENSHARE_START";
constexpr char ScreenShareStop[] = "ZQT_SCREENSHARE_STOP";

// Longest name an endpoint reads; a longer one ends that connection.
constexpr int MaxNameBytes = 64;

// How long a post waits for the endpoint to connect and take the bytes.
constexpr int PostTimeoutMs = 500;

KCOS_EXPORT bool isKnownName(const QByteArray& name);

// The socket path of the endpoint of process pid; empty without a runtime folder.
KCOS_EXPORT QString endpointPath(qint64 pid);

// The process ids whose endpoint file is in the runtime folder (live or not).
KCOS_EXPORT QList<qint64> endpointOwners();

// True when process pid has an endpoint that accepts a connection.
KCOS_EXPORT bool hasEndpoint(qint64 pid);

// Writes one known name to the endpoint of process pid. False when the name is unknown or the
// endpoint does not take it.
KCOS_EXPORT bool post(qint64 pid, const QByteArray& name);

// Posts to every live endpoint but the caller's own; returns how many took it.
KCOS_EXPORT int broadcast(const QByteArray& name);

} // namespace KcWindowMessages
