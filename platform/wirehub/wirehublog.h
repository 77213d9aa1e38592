#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWirehub)

namespace WirehubLog {

// True for names whose values must never reach a log: signatures, passwords, tokens, device ids.
bool isSecretName(const QString& name);

} // namespace WirehubLog
