/*
 * Installs the routes through which a classroom device enrols, identifies itself and obtains an IM
 * signature, all answered from one data store. Registration gives a device id, equipinfo turns
 * that id into the classroom's uid, and getsign signs for the uid. An account reaches the same
 * classroom identity by its mobile number instead. Refusals go out with HTTP status 200, so
 * clients have to look at "success" or "errCode".
 */
#include "kcsigninendpoints.h"

#include "kcdemodatastore.h"
#include "kcservicesserver.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>


namespace KcSignInEndpoints {

namespace {

const char kPlatformName[] = "VaronClass Demo Platform";
const char kEquipInfoPath[] = "api/equipment/equipinfo";
const char kAccountClassroomPath[] = "api/euser/expuserlogin";
// Device ids are the enrolment's numbers, longer than uids.
constexpr int kMaxDeviceIdDigits = 12;

// Leading zeros count towards the length: with maxDigits 5, "00042" passes and "100000" does not.
// Empty text fails.
bool isDecimal(const QString& text, int maxDigits)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return !text.isEmpty() && text.size() <= maxDigits && digits.match(text).hasMatch();
}

QString schoolNameOf(const KcDemoDataStore& store, const QJsonObject& device)
{
    // An unknown school code gives an empty name rather than a failure.
    return store.schoolByCode(device.value("school").toString()).value_or(QJsonObject()).value("name").toString();
}

// Shared by equipinfo and expuserlogin, so that both describe a classroom with the same members.
// The "e_code" here is the stored uid, not the device id.
QJsonObject classroomIdentity(const KcDemoDataStore& store, const QJsonObject& device)
{
    return QJsonObject{
            {"e_code", device.value("e_code").toString()},
            {"s_code", device.value("school").toString()},
            {"s_name", schoolNameOf(store, device)},
            {"c_name", device.value("classroom").toString()},
    };
}

// A per-run key, so signatures differ between runs and cannot be guessed from the uid alone.
QByteArray signingKey()
{
    // The static is initialised once even when several requests arrive together, so all signatures
    // of a run use the same key.
    static const QByteArray key = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        // fillRange() counts in 32-bit words: 32 / 4 = 8 words overwrite the whole uninitialised
        // array, so the size has to stay a multiple of 4.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes;
    }();
    return key;
}

} // namespace

// The handlers hold the store by reference, so it has to outlive the server's use of them. The
// callback is copied into its handler, and an empty one means that signatures are issued without
// asking.
void install(KcServicesServer& server, KcDemoDataStore& store, SignatureIssued onSignatureIssued)
{
    // The device is asked for by its device id (the request's "e_code"); the answer's "e_code" is
    // the classroom's uid.
    server.addRoute(QLatin1String(kEquipInfoPath), [&store](const KcServiceRequest& request) {
        const QString deviceId = request.param(QStringLiteral("e_code"));
        // A malformed id gets the same refusal as an unregistered one, so the client reacts to
        // both in the same way.
        if (!isDecimal(deviceId, kMaxDeviceIdDigits))
            return KcServiceReply::fail(ErrUnknownDevice, QStringLiteral("device not registered"));
        const std::optional<QJsonObject> device = store.deviceById(deviceId);
        if (!device)
            return KcServiceReply::fail(ErrUnknownDevice, QStringLiteral("device not registered"));
        // A device without an "enrolled" member reads as false and counts as disabled.
        if (!device->value("enrolled").toBool())
            return KcServiceReply::fail(ErrDeviceDisabled, QStringLiteral("device has been disabled"));
        return KcServiceReply::ok(classroomIdentity(store, *device));
    });

    server.addRoute(QStringLiteral("api/im/getsign"), [&store, onSignatureIssued](const KcServiceRequest& request) {
        const QString uid = request.param(QStringLiteral("uid"));
        const QString postfix = request.param(QStringLiteral("postfix"));
        if (uid.isEmpty() || request.param(QStringLiteral("user_status")).isEmpty())
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("uid and user_status are required"));
        const std::optional<QJsonObject> device = store.device(uid);
        // Unlike equipinfo, this gives a disabled device the same code as an unknown one.
        if (!device || !device->value("enrolled").toBool())
            return KcServiceReply::fail(ErrUnknownDevice, QStringLiteral("device not registered"));
        // Within one run the same uid and postfix give the same signature, so a repeated request
        // does not invalidate an earlier answer. A missing postfix adds nothing to the hash.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(signingKey());
        hash.addData(uid.toUtf8());
        hash.addData(postfix.toUtf8());
        const QString sign = QString::fromLatin1(hash.result().toBase64());
        // The callback has to accept the signature before the client sees it; otherwise the client
        // could present one that the IM service does not know yet.
        if (onSignatureIssued && !onSignatureIssued(uid, sign))
            return KcServiceReply::fail(ErrSignatureNotRegistered, QStringLiteral("the IM service cannot take the signature now"));
        return KcServiceReply::ok(QJsonObject{
                {"imsign", sign},
                {"identifier", uid},
        });
    });

    server.addRoute(QStringLiteral("api/user/login"), [&store](const KcServiceRequest& request) {
        const QString mobile = request.param(QStringLiteral("mobile"));
        const QString password = request.param(QStringLiteral("password"));
        if (mobile.isEmpty() || password.isEmpty())
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("mobile and password are required"));
        const std::optional<QJsonObject> device = store.deviceByMobile(mobile);
        // An unknown mobile and an account without a stored password both leave this empty and are
        // refused below with the same answer as a wrong password. Past that check the device is
        // known to exist, which the use of device-> relies on.
        const QString expected = device ? device->value("password").toString() : QString();
        if (expected.isEmpty() || expected != password)
            return KcServiceReply::fail(ErrBadAccount, QStringLiteral("wrong mobile number or password"));
        return KcServiceReply::ok(QJsonObject{
                {"mobile", mobile},
                {"realname", device->value("realname").toString()},
                {"loginState", 0},
        });
    });

    // Finds the classroom by account, for a client that has no device id to give to equipinfo.
    server.addRoute(QLatin1String(kAccountClassroomPath), [&store](const KcServiceRequest& request) {
        const QString mobile = request.param(QStringLiteral("mobile"));
        const std::optional<QJsonObject> device = store.deviceByMobile(mobile);
        if (!device)
            return KcServiceReply::fail(ErrUnknownDevice, QStringLiteral("no classroom for this account"));
        if (!device->value("enrolled").toBool())
            return KcServiceReply::fail(ErrDeviceDisabled, QStringLiteral("device has been disabled"));
        return KcServiceReply::ok(classroomIdentity(store, *device));
    });

    server.addRoute(QStringLiteral("api/user/getschoolbycode"), [&store](const KcServiceRequest& request) {
        const QString code = request.param(QStringLiteral("s_code"));
        // A code that is not decimal skips the store and ends in the same refusal as an unknown
        // one.
        const std::optional<QJsonObject> school = isDecimal(code, 12) ? store.schoolByCode(code) : std::nullopt;
        if (!school)
            return KcServiceReply::fail(ErrUnknownSchool, QStringLiteral("no school with this code"));
        return KcServiceReply::ok(QJsonObject{
                {"s_name", school->value("name").toString()},
                {"school_id", school->value("id").toString()},
                {"province", school->value("province").toString()},
                {"city", school->value("city").toString()},
                {"county", school->value("county").toString()},
        });
    });

    server.addRoute(QStringLiteral("api/equipment/register"), [&store](const KcServiceRequest& request) {
        // Trimmed first, so that a name made only of blanks is refused as empty.
        const QString name = request.param(QStringLiteral("name")).trimmed();
        const QString number = request.param(QStringLiteral("number"));
        // Five digits allow at most 99999, so the toInt() below cannot overflow.
        if (name.isEmpty() || !isDecimal(number, 5))
            return KcServiceReply::fail(ErrBadParameter, QStringLiteral("classroom name and student number are required"));
        // The client sends the school's id, as getschoolbycode returned it, but the device is
        // registered under the school's code, which is what schoolNameOf() looks up later.
        const std::optional<QJsonObject> school = store.schoolById(request.param(QStringLiteral("school_id")));
        if (!school)
            return KcServiceReply::fail(ErrUnknownSchool, QStringLiteral("no such school"));
        const QJsonObject device = store.registerDevice(school->value("code").toString(), name, number.toInt());
        // The registration answers the new device id under "e_code"; the uid comes with equipinfo.
        return KcServiceReply::ok(QJsonObject{
                {"e_code", device.value("device_id").toString()},
                {"platform_name", QString::fromLatin1(kPlatformName)},
        });
    });

}

} // namespace KcSignInEndpoints
