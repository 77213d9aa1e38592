/*
 * Checks a user-info answer and turns it into either a user record or a problem text. The
 * constructor looks at "success" first: true leads to the user data, false to the uid named in the
 * refusal. Either path passes a named uid through uidText(), which sets the problem when it fails.
 * An empty problem is what marks the record as usable, so a new failure path must set one.
 */
#include "kcuserinforeply.h"

#include "kcengineeventconstants.h"
#include "kcengineeventmessage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Counts characters before the dots are added, so a shortened text is 43 long.
constexpr int MaxQuotedLength = 40;

// The value as JSON text (strings quoted and escaped, so nothing from the back end can break a
// log line), shortened.
QString quoted(const QJsonValue& value)
{
    // Tested first so that a missing member reads differently from a JSON null, which prints as
    // null.
    if (value.isUndefined())
        return QStringLiteral("missing");
    // A JSON document holds an array or object at its top, so the value is wrapped in an array and
    // the brackets are cut off: ["abc"] is 7 bytes, and mid(1, 5) leaves "abc" with its quotes.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    QString text = QString::fromUtf8(json.mid(1, json.size() - 2));
    if (text.size() > MaxQuotedLength)
        text = text.left(MaxQuotedLength) + QStringLiteral("...");
    return text;
}
} // namespace

KcUserInfoReply::KcUserInfoReply(const QJsonObject& reply)
{
    using namespace KcEngineEvent;
    // The type is checked strictly: a text "true" or a number 1 is reported as a problem, not
    // converted.
    const QJsonValue success = reply.value(QLatin1String(KeySuccess));
    if (success.isUndefined())
        m_problem = QStringLiteral("the answer has no \"success\"");
    else if (!success.isBool())
        m_problem = QStringLiteral("\"success\" is %1, not true or false").arg(quoted(success));
    else if (success.toBool())
        readKnownUser(reply.value(QLatin1String(KeyData)).toObject());
    else
        readRefusal(reply);
}

void KcUserInfoReply::readKnownUser(const QJsonObject& data)
{
    using namespace KcEngineEvent;
    // A user the back end holds no record of, such as one who joined from a phone.
    if (data.isEmpty()) {
        // Data that is absent or not an object also ends up here, because toObject() turns it into
        // an empty object. The fixed uid does not go through uidText().
        m_record = QJsonObject{{QLatin1String(KeyUid), QLatin1String(PhoneUser)},
                               {QLatin1String(KeySchoolName), QString()},
                               {QLatin1String(KeyClassRoomName), QString()},
                               {QLatin1String(KeyRealName), QString()},
                               {QLatin1String(KeyMobile), QString()},
                               {QLatin1String(KeyIsActive), true}};
        return;
    }
    // Zero becomes "0", so an empty result can only mean failure, and the record then stays empty.
    const QString uid = uidText(data.value(QLatin1String(KeyUid)), "data.uid");
    if (uid.isEmpty())
        return;
    m_record.insert(QLatin1String(KeyUid), uid);
    // Copied as the back end gave them; a missing member becomes null.
    for (const char* key : {KeySchoolName, KeyClassRoomName, KeyRealName, KeyMobile}) {
        // Inserting an undefined value into a QJsonObject removes the key; the explicit null keeps
        // the key present.
        const QJsonValue value = data.value(QLatin1String(key));
        m_record.insert(QLatin1String(key), value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    }
    m_record.insert(QLatin1String(KeyIsActive), true);
}

void KcUserInfoReply::readRefusal(const QJsonObject& reply)
{
    using namespace KcEngineEvent;
    // A refusal still yields a record if it names a valid uid, which then also serves as the
    // mobile number.
    const QString uid = uidText(reply.value(QLatin1String(KeyErrUid)), KeyErrUid);
    if (uid.isEmpty())
        return;
    m_record = QJsonObject{{QLatin1String(KeyUid), uid},
                           {QLatin1String(KeyMobile), uid},
                           {QLatin1String(KeyRealName), QLatin1String(PhoneUser)},
                           {QLatin1String(KeySchoolName), QLatin1String(PhoneUserSchool)},
                           {QLatin1String(KeyIsActive), true}};
}

QString KcUserInfoReply::uidText(const QJsonValue& value, const char* member)
{
    quint32 uid = 0;
    if (KcEngineEventMessage::toUid(value, &uid))
        return QString::number(uid);
    // The two-argument arg() fills both places in one pass, so a %1 inside the quoted value is not
    // replaced.
    m_problem = QStringLiteral("\"%1\" is %2, not a decimal uid").arg(QLatin1String(member), quoted(value));
    return QString();
}
