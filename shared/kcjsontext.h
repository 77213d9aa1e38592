#pragma once
// JSON texts that come from outside (the network, another process, a device) are parsed here.
// Qt 5.15's parser leaks the earlier value of a key given twice in one object when that value is
// a non-empty object or array, so such a text is refused before the parser sees it: a log line
// names its size and where the repeated key starts, and the caller gets a null document and a
// parse error, as for any other text it cannot read.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QPair>
#include <QSet>
#include <QVector>

#include <cstring>

namespace KcJsonText {

inline const QLoggingCategory& lcKcJsonText()
{
    static const QLoggingCategory category("kc.jsontext", QtInfoMsg);
    return category;
}

namespace detail {

inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline void appendUtf8(QByteArray& out, uint code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

// The four hex digits after "\u" at `at`, or -1.
inline int unitAt(const char* at, int left)
{
    if (left < 6 || at[0] != '\\' || at[1] != 'u')
        return -1;
    int unit = 0;
    for (int k = 2; k < 6; ++k) {
        const int digit = hexDigit(at[k]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// A key as the parser will store it, in UTF-8 with escapes resolved, so that "a" and "\u0061"
// are the same key; a key without escapes is its own bytes, not copied. Texts the parser refuses
// anyway (bad escapes, invalid UTF-8) only need to decode to something.
inline QByteArray decodedKey(const char* at, int size)
{
    if (!memchr(at, '\\', size_t(size)))
        return QByteArray::fromRawData(at, size);
    QByteArray key;
    for (int i = 0; i < size; ++i) {
        if (at[i] != '\\' || i + 1 >= size) {
            key += at[i];
            continue;
        }
        switch (at[i + 1]) {
        case 'b': key += '\b'; break;
        case 'f': key += '\f'; break;
        case 'n': key += '\n'; break;
        case 'r': key += '\r'; break;
        case 't': key += '\t'; break;
        case 'u': {
            uint code = uint(unitAt(at + i, size - i));
            if (int(code) < 0) {
                key += at[i + 1];
                break;
            }
            i += 4;
            const int low = unitAt(at + i + 2, size - i - 2);
            if (code >= 0xd800 && code < 0xdc00 && low >= 0xdc00 && low < 0xe000) {
                code = 0x10000 + ((code - 0xd800) << 10) + uint(low - 0xdc00);
                i += 6;
            }
            appendUtf8(key, code);
            break;
        }
        default: key += at[i + 1]; break;
        }
        ++i;
    }
    return key;
}

} // namespace detail

// The offset of the first key given twice in one object, or -1. Walks the text once; malformed
// text is walked as far as it goes and left to the parser to refuse.
inline int repeatedKeyAt(const QByteArray& text)
{
    struct Level
    {
        bool object = false;
        bool expectKey = false;
        int serial = 0;
    };
    // One set for the whole text, each object's keys told apart by the object's serial number.
    QSet<QPair<int, QByteArray>> keys;
    QVector<Level> levels;
    int objects = 0;
    const char* data = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        switch (data[i]) {
        case '{': levels.append(Level{true, true, ++objects}); break;
        case '[': levels.append(Level{false, false, 0}); break;
        case '}':
        case ']':
            if (!levels.isEmpty())
                levels.removeLast();
            break;
        case ':':
            if (!levels.isEmpty())
                levels.last().expectKey = false;
            break;
        case ',':
            if (!levels.isEmpty() && levels.last().object)
                levels.last().expectKey = true;
            break;
        case '"': {
            const int start = i++;
            while (i < size && data[i] != '"')
                i += data[i] == '\\' ? 2 : 1;
            if (levels.isEmpty() || !levels.last().expectKey)
                break;
            Level& level = levels.last();
            level.expectKey = false;
            const QPair<int, QByteArray> key(level.serial,
                                             detail::decodedKey(data + start + 1, qMin(i, size) - start - 1));
            if (keys.contains(key))
                return start;
            keys.insert(key);
            break;
        }
        default: break;
        }
    }
    return -1;
}

// QJsonDocument::fromJson for outside text; see the top of this file.
inline QJsonDocument parse(const QByteArray& text, QJsonParseError* error = nullptr)
{
    const int repeated = repeatedKeyAt(text);
    if (repeated < 0)
        return QJsonDocument::fromJson(text, error);
    qCWarning(lcKcJsonText) << "refused a JSON text of" << text.size() << "bytes: a key at offset" << repeated
                            << "is given twice in one object";
    if (error) {
        error->error = QJsonParseError::IllegalValue;
        error->offset = repeated;
    }
    return {};
}

} // namespace KcJsonText
