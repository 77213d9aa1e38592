/*
 * Keeps the demo school's records in memory and answers lookups on them. Loading parses and checks
 * a whole JSON document first and swaps it in under the mutex only when everything holds, so a
 * refused document leaves the earlier data in place. The checks run from schools to devices to
 * courses, because each list refers to codes gathered from the one before. Lookups scan the arrays
 * and hand out copies, so callers hold no lock and see no later change. Devices registered at run
 * time, user actions and feedback live in memory only.
 */
#include "kcdemodatastore.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

namespace {

// A number does not pass as text, so "code": 5 is refused where "code": "5" is accepted. A missing
// key fails even when mayBeEmpty is set.
bool isText(const QJsonObject& record, const char* key, bool mayBeEmpty = false)
{
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isString() && (mayBeEmpty || !value.toString().isEmpty());
}

// Names a record for error messages by its zero-based place: the third device is "devices[2]".
QString where(const char* list, int index)
{
    return QStringLiteral("%1[%2]").arg(QLatin1String(list)).arg(index);
}

} // namespace

bool KcDemoDataStore::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the data file %1: %2").arg(path, file.errorString());
        return false;
    }
    // loadJson() knows nothing of the file, so its message is read back from *error and put behind
    // the path.
    if (!loadJson(file.readAll(), error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    return true;
}

// Stops at the first problem and describes it in *error, which must not be null; on success *error
// is left untouched.
bool KcDemoDataStore::loadJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Valid JSON with an array at the top is refused too; the message tells the two cases apart,
    // since a parse offset means nothing for the second.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError
                ? QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset)
                : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject root = document.object();
    // All three lists must be present, though each may be empty as far as this check goes.
    for (const char* list : {"schools", "devices", "courses"}) {
        if (!root.value(QLatin1String(list)).isArray()) {
            *error = QStringLiteral("\"%1\" must be an array").arg(QLatin1String(list));
            return false;
        }
    }
    // These two may be left out, but a value of another type is refused here rather than silently
    // read as an empty text further down.
    for (const char* key : {"latestVersion", "downloadUrl"}) {
        if (root.contains(QLatin1String(key)) && !root.value(QLatin1String(key)).isString()) {
            *error = QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key));
            return false;
        }
    }

    const QJsonArray schools = root.value("schools").toArray();
    QSet<QString> schoolCodes;
    for (int i = 0; i < schools.size(); ++i) {
        // An entry that is no object turns into an empty one and so fails the text check below;
        // devices and courses rely on the same effect.
        const QJsonObject school = schools.at(i).toObject();
        if (!isText(school, "code") || !isText(school, "id") || !isText(school, "name")) {
            *error = where("schools", i) + QStringLiteral(" needs the texts \"code\", \"id\" and \"name\"");
            return false;
        }
        if (schoolCodes.contains(school.value("code").toString())) {
            *error = where("schools", i) + QStringLiteral(" repeats the code ") + school.value("code").toString();
            return false;
        }
        schoolCodes.insert(school.value("code").toString());
    }

    // Codes stay texts in the records, but registerDevice() turns them into numbers; the digit
    // limits keep those well inside a qint64.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression deviceDigits(QStringLiteral("^[0-9]{1,12}$"));
    const QJsonArray devices = root.value("devices").toArray();
    QSet<QString> eCodes;
    QSet<QString> deviceIds;
    for (int i = 0; i < devices.size(); ++i) {
        const QJsonObject device = devices.at(i).toObject();
        const QString eCode = device.value("e_code").toString();
        if (!digits.match(eCode).hasMatch()) {
            *error = where("devices", i) + QStringLiteral(" needs an \"e_code\" of 1 to 9 decimal digits");
            return false;
        }
        if (eCodes.contains(eCode)) {
            *error = where("devices", i) + QStringLiteral(" repeats an e_code");
            return false;
        }
        const QString deviceId = device.value("device_id").toString();
        if (!deviceDigits.match(deviceId).hasMatch()) {
            *error = where("devices", i) + QStringLiteral(" needs a \"device_id\" of 1 to 12 decimal digits");
            return false;
        }
        if (deviceIds.contains(deviceId)) {
            *error = where("devices", i) + QStringLiteral(" repeats a device_id");
            return false;
        }
        deviceIds.insert(deviceId);
        // Compared with the school's "code", not its "id". A missing "school" reads as an empty
        // text, which cannot match because empty codes were refused above.
        if (!schoolCodes.contains(device.value("school").toString())) {
            *error = where("devices", i) + QStringLiteral(" names no known \"school\" code");
            return false;
        }
        if (!isText(device, "classroom") || !device.value("enrolled").isBool()) {
            *error = where("devices", i) + QStringLiteral(" needs a \"classroom\" text and an \"enrolled\" flag");
            return false;
        }
        eCodes.insert(eCode);
    }
    // This waits until all devices are read, since a device_id may clash with the e_code of a
    // later entry. A device whose own two numbers are equal is caught as well.
    for (const QString& deviceId : qAsConst(deviceIds)) {
        if (eCodes.contains(deviceId)) {
            *error = QStringLiteral("the device_id %1 is also an e_code; device ids and uids must differ").arg(deviceId);
            return false;
        }
    }

    const QJsonArray courses = root.value("courses").toArray();
    QSet<QString> courseIds;
    for (int i = 0; i < courses.size(); ++i) {
        const QJsonObject course = courses.at(i).toObject();
        if (!isText(course, "sc_id") || !isText(course, "sc_course_number") || !isText(course, "title")
            || !course.value("type").isDouble()) {
            *error = where("courses", i)
                    + QStringLiteral(" needs the texts \"sc_id\", \"sc_course_number\", \"title\" and a number \"type\"");
            return false;
        }
        if (courseIds.contains(course.value("sc_id").toString())) {
            *error = where("courses", i) + QStringLiteral(" repeats an sc_id");
            return false;
        }
        courseIds.insert(course.value("sc_id").toString());
        const QDateTime start = QDateTime::fromString(course.value("start_time").toString(), QLatin1String(TimeFormat));
        const QDateTime end = QDateTime::fromString(course.value("end_time").toString(), QLatin1String(TimeFormat));
        // A text that does not fit TimeFormat gives an invalid time. Equal times are refused too,
        // so each course lasts at least one second.
        if (!start.isValid() || !end.isValid() || end <= start) {
            *error = where("courses", i)
                    + QStringLiteral(" needs \"start_time\" before \"end_time\", both as %1").arg(QLatin1String(TimeFormat));
            return false;
        }
        // The speaker must be one of the devices loaded above, so a course cannot refer to a
        // classroom the store would not find.
        if (!eCodes.contains(course.value("speaker").toString())) {
            *error = where("courses", i) + QStringLiteral(" names no known \"speaker\" e_code");
            return false;
        }
        if (!course.value("members").isArray()) {
            *error = where("courses", i) + QStringLiteral(" needs a \"members\" array");
            return false;
        }
        // An empty array passes. A member written as a number reads as an empty text and is
        // refused, so accepted members are all texts.
        for (const QJsonValue& member : course.value("members").toArray()) {
            if (!eCodes.contains(member.toString())) {
                *error = where("courses", i) + QStringLiteral(" has a member that is no known e_code");
                return false;
            }
        }
    }

    // Taken only now, so readers are not held up by parsing and checking, and they see either the
    // old set or the new one, not a mixture. User actions and feedback are not replaced, whereas
    // devices registered since the last load are dropped.
    QMutexLocker locker(&m_mutex);
    m_schools = schools;
    m_devices = devices;
    m_courses = courses;
    // A key that was left out becomes an empty text.
    m_latestVersion = root.value("latestVersion").toString();
    m_downloadUrl = root.value("downloadUrl").toString();
    return true;
}

std::optional<QJsonObject> KcDemoDataStore::schoolByCode(const QString& code) const
{
    QMutexLocker locker(&m_mutex);
    for (const QJsonValue& school : m_schools) {
        if (school.toObject().value("code").toString() == code)
            return school.toObject();
    }
    return std::nullopt;
}

// Matches the text exactly, without converting to a number: "007" does not find "7".
std::optional<QJsonObject> KcDemoDataStore::device(const QString& eCode) const
{
    QMutexLocker locker(&m_mutex);
    for (const QJsonValue& device : m_devices) {
        if (device.toObject().value("e_code").toString() == eCode)
            return device.toObject();
    }
    return std::nullopt;
}

std::optional<QJsonObject> KcDemoDataStore::deviceById(const QString& deviceId) const
{
    QMutexLocker locker(&m_mutex);
    for (const QJsonValue& device : m_devices) {
        if (device.toObject().value("device_id").toString() == deviceId)
            return device.toObject();
    }
    return std::nullopt;
}

// Loading checks codes for repeats but not ids; if several schools share an id, the first in the
// array is returned.
std::optional<QJsonObject> KcDemoDataStore::schoolById(const QString& id) const
{
    QMutexLocker locker(&m_mutex);
    for (const QJsonValue& school : m_schools) {
        if (school.toObject().value("id").toString() == id)
            return school.toObject();
    }
    return std::nullopt;
}

std::optional<QJsonObject> KcDemoDataStore::deviceByMobile(const QString& mobile) const
{
    // Devices without a number hold an empty "mobile" or none at all, as those from
    // registerDevice() do; without this test an empty query would find the first of them.
    if (mobile.isEmpty())
        return std::nullopt;
    QMutexLocker locker(&m_mutex);
    for (const QJsonValue& device : m_devices) {
        if (device.toObject().value("mobile").toString() == mobile)
            return device.toObject();
    }
    return std::nullopt;
}

// Picks the numbers and appends the record under one lock, so two registrations at the same time
// cannot get the same numbers. The school code is stored unchecked; callers should pass one that
// schoolByCode() finds.
QJsonObject KcDemoDataStore::registerDevice(const QString& schoolCode, const QString& classroom, int students)
{
    QMutexLocker locker(&m_mutex);
    qint64 highest = 0;
    qint64 highestDeviceId = 0;
    QSet<qint64> eCodes;
    for (const QJsonValue& device : m_devices) {
        const qint64 eCode = device.toObject().value("e_code").toString().toLongLong();
        eCodes.insert(eCode);
        highest = qMax(highest, eCode);
        highestDeviceId = qMax(highestDeviceId, device.toObject().value("device_id").toString().toLongLong());
    }
    // One above the highest, so gaps are not filled: after 100 and 105 comes 106. With no devices
    // at all, numbering starts at 1.
    const qint64 eCode = highest + 1;
    eCodes.insert(eCode);
    qint64 deviceId = highestDeviceId + 1;
    // The new e_code is already in the set, so the device cannot get its own uid as device id.
    // With e_codes 100 and 101 and a highest device_id of 99, the new e_code is 102 and the device
    // id moves from 100 past 102 to 103.
    while (eCodes.contains(deviceId))
        ++deviceId;
    const QJsonObject device{
            {"device_id", QString::number(deviceId)},
            {"e_code", QString::number(eCode)},
            {"school", schoolCode},
            {"classroom", classroom},
            {"students", students},
            {"enrolled", true},
            {"realname", QString()},
            {"mobile", QString()},
    };
    m_devices.append(device);
    return device;
}

QJsonArray KcDemoDataStore::courses() const
{
    QMutexLocker locker(&m_mutex);
    // Returns a copy of the array, so the caller can walk it after the lock is released, even
    // during a reload.
    return m_courses;
}

QString KcDemoDataStore::latestVersion() const
{
    QMutexLocker locker(&m_mutex);
    return m_latestVersion;
}

QString KcDemoDataStore::downloadUrl() const
{
    QMutexLocker locker(&m_mutex);
    return m_downloadUrl;
}

void KcDemoDataStore::addUserAction(const QJsonObject& action)
{
    QMutexLocker locker(&m_mutex);
    m_userActions.append(action);
}

QJsonArray KcDemoDataStore::userActions() const
{
    QMutexLocker locker(&m_mutex);
    return m_userActions;
}

int KcDemoDataStore::addFeedback(const QJsonObject& feedback)
{
    QMutexLocker locker(&m_mutex);
    m_feedbacks.append(feedback);
    // The count includes the feedback just added, so the first call returns 1; counting under the
    // same lock gives each call its own number.
    return m_feedbacks.size();
}
