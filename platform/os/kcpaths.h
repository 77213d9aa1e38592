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

// The per-user runtime folder for sockets; created with mode 0700 when missing, and its
// mode tightened to 0700 when it exists with wider rights. Default: $XDG_RUNTIME_DIR/varonclass,
// else /tmp/varonclass-<uid>.
KCOS_EXPORT QString runtimeDir();

// Maps a Windows path under "C:/ProgramData" (any case, either slash) or starting with
// "%ALLUSERSPROFILE%" onto programDataRoot(); any other path is returned unchanged.
KCOS_EXPORT QString mapWindowsPath(const QString& path);

// The value the system reads as ALLUSERSPROFILE: programDataRoot().
KCOS_EXPORT QString allUsersProfile();

} // namespace KcPaths
