#pragma once

#include "kcos_global.h"

#include <QString>

// Finds a program of this classroom: a process of the same user, with that image name (".exe"
// optional), that runs with the same runtime root (KC_RUNTIME_DIR and XDG_RUNTIME_DIR), so that
// classrooms side by side on one machine, or tests, never see each other's programs.
namespace KcSiblingProcess {

// The first such process other than the caller, or 0.
KCOS_EXPORT qint64 find(const QString& imageName);

} // namespace KcSiblingProcess
