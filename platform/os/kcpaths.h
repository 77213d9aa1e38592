#pragma once

#include "kcos_global.h"

#include <QString>

// The fixed Windows locations of the system, moved onto this machine's folders.
// Environment variables can move every root (tests point them into temporary folders):
//   KC_DATA_ROOT    stands for the machine's program-data folder ("C:/ProgramData", %ALLUSERSPROFILE%)
//   KC_DESKTOP_DIR  stands for the desktop
//   KC_RUNTIME_DIR  holds the local sockets and lock keys (created with mode 0700)
namespace KcPaths {

// The program-data root (what %ALLUSERSPROFILE% names on Windows). Default: a per-user
// folder under the XDG data home.
KCOS_EXPORT QString programDataRoot();

// The desktop folder. Default: the user's desktop, or the home folder where there is none.
KCOS_EXPORT QString desktopDir();

// The longest path a Unix local socket can be bound to (sockaddr_un::sun_path holds 108 bytes,
// the last one the terminating zero).
constexpr int kMaxSocketPathBytes = 107;

// What runtimeDir() leaves free for a socket's file name ("/kcipc-<channel>-<pid>.sock" and the
// like); a longer runtime folder gets a warning, and sockets in it cannot be bound.
constexpr int kSocketNameReserveBytes = 40;

// The per-user runtime folder for sockets; created with mode 0700 when missing, and its
// mode tightened to 0700 when it exists with wider rights. Default: $XDG_RUNTIME_DIR/varonclass,
// else /tmp/varonclass-<uid>.
// Keep it short: the full path of every socket inside must fit kMaxSocketPathBytes, so the
// folder itself should not exceed kMaxSocketPathBytes - kSocketNameReserveBytes bytes.
// Returns an empty text (with a log line) when the folder cannot be made, is not a folder (a
// symbolic link is refused) or belongs to another user: nothing private can live there.
KCOS_EXPORT QString runtimeDir();

// Maps a Windows path under "C:/ProgramData" (any case, either slash) or starting with
// "%ALLUSERSPROFILE%" (any case) onto programDataRoot(); the rest of a mapped path gets forward
// slashes. Any other path is returned unchanged.
KCOS_EXPORT QString mapWindowsPath(const QString& path);

// The value the system reads as ALLUSERSPROFILE: programDataRoot().
KCOS_EXPORT QString allUsersProfile();

} // namespace KcPaths
