#pragma once

#include <QString>

// The program's own folder, where "version.ini" and the Environment folder lie beside the binary.
// Tests and benchmarks point it at a temporary folder instead of their own binary's folder.
namespace KcAppFolder {

// The folder set with setPath, else the application's directory (empty before a
// QCoreApplication exists).
QString path();

// Replaces the folder for the rest of the process; an empty text returns to the default.
void setPath(const QString& folder);

// path() followed by "/version.ini".
QString versionIniPath();

} // namespace KcAppFolder
