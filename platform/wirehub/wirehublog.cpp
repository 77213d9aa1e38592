/*
 * Defines the log category and decides by name, ignoring case, which values are secret.
 */
#include "wirehublog.h"

#include <QStringList>

Q_LOGGING_CATEGORY(lcWirehub, "kc.wirehub")

namespace WirehubLog {

bool isSecretName(const QString& name)
{
    static const QStringList parts = {"sign", "password", "passwd", "token", "secret"};
    static const QStringList exact = {"e_code", "uid", "sa_code", "sa_uid", "deviceid", "mobile"};
    const QString lower = name.toLower();
    for (const QString& part : parts) {
        // A part is enough here: "accessToken" contains "token", whereas "guid" does not equal the
        // exact entry "uid".
        if (lower.contains(part))
            return true;
    }
    return exact.contains(lower);
}

} // namespace WirehubLog
