/*
 * Registers the route that answers with one classroom's courses. Each request checks the classroom
 * code, walks the store's courses, keeps those the classroom speaks in or is a member of, and
 * turns each into a record of texts with its times as epoch seconds. The status is worked out from
 * the clock per request unless the course data fixes it.
 */
#include "kccourselistendpoints.h"

#include "kcdemodatastore.h"
#include "kcservicesserver.h"

#include <QDateTime>
#include <QJsonArray>

namespace KcCourseListEndpoints {

namespace {

constexpr char CourseListPath[] = "api/course/list";
constexpr int ErrMissingECode = 1;
constexpr int ErrUnknownDevice = 2;
// Course status values of the records: running, and not running.
constexpr char StatusRunning[] = "2";
constexpr char StatusWaiting[] = "1";

bool isCourseOf(const QJsonObject& course, const QString& eCode)
{
    if (course.value(QLatin1String("speaker")).toString() == eCode)
        return true;
    // The comparison includes the JSON type, so only a member held as text matches; the store's
    // loading lets no other kind through.
    return course.value(QLatin1String("members")).toArray().contains(QJsonValue(eCode));
}

// A "daily" course runs at its times of day on every day, so the demo always has a course now.
QDateTime courseTime(const QJsonObject& course, const char* key)
{
    QDateTime time = QDateTime::fromString(course.value(QLatin1String(key)).toString(),
                                           QLatin1String(KcDemoDataStore::TimeFormat));
    // Only the date is replaced: a daily start of 2024-03-01 09:00:00 read on 5 May becomes
    // 09:00:00 on that 5 May.
    if (course.value(QLatin1String("daily")).toBool())
        time.setDate(QDate::currentDate());
    return time;
}

QString textOr(const QJsonObject& course, const char* key, const QString& fallback)
{
    // A number or a missing key yields the fallback, but an empty text counts as given and is
    // kept.
    const QJsonValue value = course.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

QJsonObject courseRecord(const QJsonObject& course)
{
    const QDateTime start = courseTime(course, "start_time");
    const QDateTime end = courseTime(course, "end_time");
    const QDateTime now = QDateTime::currentDateTime();
    // The end is exclusive: a course from 09:00:00 to 10:00:00 is running at 09:00:00 and no
    // longer at 10:00:00.
    const bool running = start <= now && now < end;
    return QJsonObject{
            {"sc_id", course.value(QLatin1String("sc_id")).toString()},
            {"sc_course_number", course.value(QLatin1String("sc_course_number")).toString()},
            {"title", course.value(QLatin1String("title")).toString()},
            {"sc_type", textOr(course, "sc_type", QStringLiteral("1"))},
            {"sc_start_time", QString::number(start.toSecsSinceEpoch())},
            {"sc_end_time", QString::number(end.toSecsSinceEpoch())},
            {"sc_status", textOr(course, "sc_status", QLatin1String(running ? StatusRunning : StatusWaiting))},
            {"sm_member_status", textOr(course, "sm_member_status", QStringLiteral("1"))},
            {"e_code", course.value(QLatin1String("speaker")).toString()},
    };
}

} // namespace

void install(KcServicesServer& server, const KcDemoDataStore& store)
{
    // The handler holds the store by reference, so the store must outlive the route.
    server.addRoute(QLatin1String(CourseListPath), [&store](const KcServiceRequest& request) {
        const QString eCode = request.param(QStringLiteral("e_code")).trimmed();
        if (eCode.isEmpty())
            return KcServiceReply::fail(ErrMissingECode, QStringLiteral("missing e_code"));
        // A known classroom without courses gets an empty list; only a code the store does not
        // hold is an error.
        if (!store.device(eCode))
            return KcServiceReply::fail(ErrUnknownDevice, QStringLiteral("no such classroom"));
        QJsonArray list;
        const QJsonArray courses = store.courses();
        for (const QJsonValue& value : courses) {
            const QJsonObject course = value.toObject();
            if (isCourseOf(course, eCode))
                list.append(courseRecord(course));
        }
        return KcServiceReply::ok(list);
    });
}

} // namespace KcCourseListEndpoints
