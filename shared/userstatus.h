#pragma once

#include <QMetaType>

// Presence of a participant in the lesson. Callers may store other values; they are kept as given.
enum UserStatus : int {
    UserStatusActive = 0,
    UserStatusOffline = 1,
    UserStatusLeft = 2,
};

Q_DECLARE_METATYPE(UserStatus)
