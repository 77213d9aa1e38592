#include "kckeystate.h"

#include <QDebug>

#include <X11/XKBlib.h>

namespace KcKeyState {

bool isCapsLockOn()
{
    // A connection of our own: the question is rare, and it works whatever platform Qt uses.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XkbStateRec state;
    const bool known = XkbGetState(display, XkbUseCoreKbd, &state) == Success;
    XCloseDisplay(display);
    if (!known) {
        qWarning() << "KcKeyState: the X server did not tell the keyboard state";
        return false;
    }
    return (state.locked_mods & LockMask) != 0;
}

} // namespace KcKeyState
