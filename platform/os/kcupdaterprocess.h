#pragma once

#include "kcos_global.h"

// Whether this classroom's updater runs: the updater's image (".exe" optional) started by the
// same user with our runtime root. A classroom beside us, or a test, never sees ours.
namespace KcUpdaterProcess {

constexpr char ImageName[] = "VaroSoftwareUpdate.exe";

KCOS_EXPORT bool isRunning();

} // namespace KcUpdaterProcess
