/*
 * Converts between QString and new[]-allocated wide strings, with null standing for empty text.
 */
#include "touchwidestring.h"

wchar_t* TouchWideString::create(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    wchar_t* copy = new wchar_t[text.size() + 1];
    // One QChar gives at most one wchar_t, so the buffer cannot overflow.
    const int length = text.toWCharArray(copy);
    copy[length] = L'\0';
    return copy;
}

QString TouchWideString::toQString(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

bool TouchWideString::isSet(const wchar_t* text)
{
    return text && text[0] != L'\0';
}

void TouchWideString::release(wchar_t** text)
{
    delete[] *text;
    *text = nullptr;
}
