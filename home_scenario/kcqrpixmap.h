#pragma once

#include "kcscenariomain_global.h"

#include <QPixmap>
#include <QString>

// The text as a QR code (at least version 2, level L, 8-bit, case-sensitive): every module a
// 5 x 5 block, black on white, without a quiet zone. Null when the text cannot be encoded.
KCSCENARIOMAIN_EXPORT QPixmap makeQrPixmap(const QString& text);
