#pragma once

#include "kcos_global.h"

// The keyboard's lock state, read from the X server's keyboard extension.
namespace KcKeyState {

// True while Caps Lock is locked on the X display; false without a display.
KCOS_EXPORT bool isCapsLockOn();

} // namespace KcKeyState
