#pragma once

#include "kcos_global.h"

#include <QList>
#include <QString>

// Process list and kill by image name, read from /proc. Never goes through a shell.
// Image names match with or without a trailing ".exe" and without regard to that suffix's
// case ("VaronCanvas.exe" finds the program VaronCanvas).
namespace KcProcesses {

struct ProcessInfo
{
    qint64 pid = 0;
    QString imageName; // the executable's file name, as the system shows it
};

// Every process the current user can see. The image name is the file name of the process's
// executable, else of its first argument, else the kernel's short name for it. A process that
// has ended (also one not yet reaped by its parent) or ends while the list is read is left out.
KCOS_EXPORT QList<ProcessInfo> listProcesses();

// A text in the manner of "tasklist": one line a process, "<image name> <pid>", where an image
// name without ".exe" gets it appended, so callers that search a listing for "X.exe" find the
// program X whether or not its file carries ".exe".
KCOS_EXPORT QString taskListText();

// True when a process with that image name runs (the calling process counts too).
KCOS_EXPORT bool isRunning(const QString& imageName);

// Ends every process with that image name except the calling one, forcibly (as
// "TASKKILL /IM name /F"). Returns how many were signalled.
KCOS_EXPORT int killByImageName(const QString& imageName);

// True when the two image names name the same program (".exe" optional, any case of the
// suffix; the rest compares exactly). An empty name matches nothing.
KCOS_EXPORT bool sameImage(const QString& a, const QString& b);

// True while a process with that id exists.
KCOS_EXPORT bool isPidAlive(qint64 pid);

} // namespace KcProcesses
