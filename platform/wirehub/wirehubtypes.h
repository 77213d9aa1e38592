#pragma once

#include <QMetaType>
#include <QString>

// Sign-in state reported by the login manager.
enum LoginState {
    LoginStateSignedIn = 0,
    LoginStateSignedOut = 1,
    LoginStateSignedInElsewhere = 2,
};

// A failure reported by the version checker. errorCode 2 is a network error.
struct ErrorInfo
{
    int errorCode = 0;
    QString errorMsg;
};

namespace WirehubErrors {
constexpr int NetworkError = 2;
constexpr int BadReply = 3;
} // namespace WirehubErrors

Q_DECLARE_METATYPE(LoginState)
Q_DECLARE_METATYPE(ErrorInfo)
