/*
 * Turns the first character of a name into a group letter by encoding it to GBK and looking its
 * code up in a table of ranges. schoolLetterOf calls initialLetterOf, which builds the 16-bit code
 * and hands it to initialLetterOfCode. A failed step gives 0 or an empty string, which
 * schoolLetterOf turns into the kOtherGroup letter.
 */
#include "kcpinyininitial.h"

#include "kcuserlistconstants.h"

#include <QByteArray>
#include <QTextCodec>

namespace {
struct LetterRange
{
    char letter;
    unsigned short first;
    unsigned short last;
};

// GB2312 orders its common characters by pinyin, so each initial owns one range of codes.
constexpr LetterRange kRanges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF0}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};
} // namespace

char initialLetterOfCode(unsigned short code)
{
    // Both bounds are inclusive: 0xB0C4 still gives A, 0xB0C5 already gives B.
    for (const LetterRange& range : kRanges) {
        if (code >= range.first && code <= range.last)
            return range.letter;
    }
    return code <= 0x7F ? static_cast<char>(code) : 0;
}

QString initialLetterOf(QString text)
{
    if (text.isEmpty())
        return QString();
    // By name: the local encoding here is UTF-8, on the classroom computers it is GBK.
    static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
    if (!gbk)
        return QString();
    const QByteArray bytes = gbk->fromUnicode(text.left(1));
    unsigned short code = 0;
    // The casts to unsigned char keep bytes above 0x7F from turning negative where char is signed;
    // 0xB0 and 0xA1 make 0xB0 * 256 + 0xA1 = 0xB0A1, letter A.
    if (bytes.size() == 1)
        code = static_cast<unsigned char>(bytes.at(0));
    else if (bytes.size() == 2)
        code = static_cast<unsigned short>(static_cast<unsigned char>(bytes.at(0)) * 256
                                           + static_cast<unsigned char>(bytes.at(1)));
    else
        return QString();
    const char letter = initialLetterOfCode(code);
    return letter ? QString(QLatin1Char(letter)) : QString();
}

QString schoolLetterOf(const QString& schoolName)
{
    const QString letter = initialLetterOf(schoolName.left(1)).toUpper();
    // A digit comes back as itself but lies outside A to Z, so a name starting with 3 lands in
    // kOtherGroup.
    if (!letter.isEmpty() && letter.at(0) >= QLatin1Char('A') && letter.at(0) <= QLatin1Char('Z'))
        return letter;
    return QString::fromLatin1(KcUserListConst::kOtherGroup);
}
