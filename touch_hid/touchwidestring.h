#pragma once

#include "touchport_global.h"

#include <QString>

// The wide strings of the device records: allocated with new[], zero-terminated.
class TOUCHPORT_EXPORT TouchWideString
{
public:
    // A new copy, or null for an empty text (a missing property).
    static wchar_t* create(const QString& text);
    static QString toQString(const wchar_t* text);
    static bool isSet(const wchar_t* text);
    static void release(wchar_t** text);
};
