#pragma once

#include "kcos_global.h"

#include <QString>

// The on-screen keyboard program (TabTip on Windows).
namespace KcTouchKeyboard {

// The program that is started: KC_TOUCH_KEYBOARD when set, else the first of the usual
// on-screen keyboards found on PATH ("onboard", "florence", "matchbox-keyboard"); empty when none.
KCOS_EXPORT QString program();

// Starts it detached, with no arguments. False (and a log line) when there is none or it fails.
KCOS_EXPORT bool start();

} // namespace KcTouchKeyboard
