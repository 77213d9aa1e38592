#pragma once

#include <QByteArray>
#include <QString>

// A copy of a built program in a folder of its own, as an installation would have it: the program,
// a link to the build's Environment folder and the given version.ini, which the program reads
// beside itself (the build's own stays untouched). A version.ini that names no Daytime server gets
// a loopback port where nothing listens, so the program's clock sync never reaches a public one.
// False with *error when a step fails.
bool kcInstallProgram(const QString& programFile, const QString& folder, const QByteArray& versionIni,
                      QString* error);

// The whole content of a file; empty when it cannot be read.
QByteArray kcReadFile(const QString& path);

// The program's log files ("log_*.txt") of one log folder, oldest first, joined.
QByteArray kcReadLogs(const QString& logFolder);
