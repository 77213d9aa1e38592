#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reads the values of the back end's sign-in replies that the classroom depends on, checked:
// the classroom uid ("e_code") and the refusal code ("errCode").
class KcSignInReply
{
public:
    // The IM service and the RTC engine take uids from 1 to 2^32-1.
    static constexpr qint64 MaxUid = 0xFFFFFFFFll;
    // "errCode" when the reply has none or an unreadable one.
    static constexpr int NoErrCode = -1;

    // A uid given as decimal text ("200101") or as a whole JSON number (200101), in the decimal
    // text the classroom uses; empty for anything else (junk, signs, blanks, fractions, 0, too big).
    static QString uid(const QJsonValue& value);
    // "errCode" as a number or as decimal text ("3" means what 3 means).
    static int errCode(const QJsonObject& reply);
};
