/*
 * Chooses the keyboard program anew at each start and launches it detached, so it can outlive this
 * process.
 */
#include "kctouchkeyboard.h"

#include "kcoslog.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace KcTouchKeyboard {

QString program()
{
    // Taken as given, without a look at whether it exists; a wrong value shows only when the start
    // fails.
    const QString chosen = qEnvironmentVariable("KC_TOUCH_KEYBOARD");
    if (!chosen.isEmpty())
        return chosen;
    static const char* const kKnownKeyboards[] = {"onboard", "florence", "matchbox-keyboard"};
    // The array's order is the order of preference.
    for (const char* name : kKnownKeyboards) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool start()
{
    const QString keyboard = program();
    if (keyboard.isEmpty()) {
        qCWarning(lcKcOs) << "no on-screen keyboard is installed";
        return false;
    }
    // An argument list of its own, never a shell.
    if (!QProcess::startDetached(keyboard, QStringList())) {
        qCWarning(lcKcOs) << "cannot start the on-screen keyboard" << keyboard;
        return false;
    }
    return true;
}

} // namespace KcTouchKeyboard
