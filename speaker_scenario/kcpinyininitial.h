#pragma once

#include "kcscenariospeaker_global.h"

#include <QString>

// Group letters of the user list: the pinyin initial of a Chinese character found from its GB2312
// code, ASCII as itself.

// The letter of a 16-bit code: a GB2312 code of a common character gives its pinyin initial (no
// I, U or V), a code up to 0x7F gives itself, anything else 0.
KCSCENARIOSPEAKER_EXPORT char initialLetterOfCode(unsigned short code);
// The letter of the first character of text as a one-character string; empty for an empty text
// or a character without a letter.
KCSCENARIOSPEAKER_EXPORT QString initialLetterOf(QString text);
// The group a school name falls in: its initial letter upper-cased when that is A-Z, else "#".
KCSCENARIOSPEAKER_EXPORT QString schoolLetterOf(const QString& schoolName);
