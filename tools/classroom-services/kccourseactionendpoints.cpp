/*
 * Registers one route that checks a reported course action and echoes the accepted fields back;
 * nothing is stored. The handler rejects incomplete input first and only then searches the demo
 * data for the course, so a request with several faults gets the code of the first failed check.
 */
#include "kccourseactionendpoints.h"

#include "kcdemodatastore.h"
#include "kcservicesserver.h"

#include <QJsonArray>
#include <QJsonObject>

namespace KcCourseActionEndpoints {

namespace {

constexpr char CourseActionPath[] = "api/einteract/courseaction";
constexpr char KeyCourseId[] = "sa_course_id";
constexpr char KeyActionType[] = "sa_action_type";
constexpr char KeyCode[] = "sa_code";
constexpr char KeyUid[] = "sa_uid";

constexpr int ErrMissingCourse = 1;
constexpr int ErrUnknownCourse = 2;
constexpr int ErrBadActionType = 3;
constexpr int ErrMissingActor = 4;

bool isKnownCourse(const KcDemoDataStore& store, const QString& courseId)
{
    // A linear search comparing text, so a numeric sc_id of 12 matches "12". A course without
    // sc_id yields an empty text, which cannot match because the caller has already refused an
    // empty id.
    const QJsonArray courses = store.courses();
    for (const QJsonValue& course : courses) {
        // Numbers and texts alike: the demo data may spell "sc_id" either way.
        if (course.toObject().value(QLatin1String("sc_id")).toVariant().toString() == courseId)
            return true;
    }
    return false;
}

} // namespace

void install(KcServicesServer& server, const KcDemoDataStore& store)
{
    // The handler keeps a reference to the store, so the store must outlive the server's use of
    // this route.
    server.addRoute(QLatin1String(CourseActionPath), [&store](const KcServiceRequest& request) {
        const QString courseId = request.param(QLatin1String(KeyCourseId)).trimmed();
        if (courseId.isEmpty())
            return KcServiceReply::fail(ErrMissingCourse, QStringLiteral("missing sa_course_id"));

        bool typeOk = false;
        const int actionType = request.param(QLatin1String(KeyActionType)).trimmed().toInt(&typeOk);
        // toInt() clears typeOk for empty, non-numeric and overflowing text such as "3000000000";
        // zero and negatives fail the second test.
        if (!typeOk || actionType < 1)
            return KcServiceReply::fail(ErrBadActionType, QStringLiteral("sa_action_type must be a positive number"));

        const QString code = request.param(QLatin1String(KeyCode)).trimmed();
        const QString uid = request.param(QLatin1String(KeyUid)).trimmed();
        // Either identifier is enough; the request fails only when both are blank after trimming.
        if (code.isEmpty() && uid.isEmpty())
            return KcServiceReply::fail(ErrMissingActor, QStringLiteral("missing sa_code or sa_uid"));

        if (!isKnownCourse(store, courseId))
            return KcServiceReply::fail(ErrUnknownCourse, QStringLiteral("no such course: %1").arg(courseId.left(64)));

        // The type goes back as text rebuilt from the parsed number, so "007" returns as "7". Code
        // and uid are added only when given, so an absent key means it was not sent.
        QJsonObject data{{KeyCourseId, courseId}, {KeyActionType, QString::number(actionType)}};
        if (!code.isEmpty())
            data.insert(QLatin1String(KeyCode), code);
        if (!uid.isEmpty())
            data.insert(QLatin1String(KeyUid), uid);
        return KcServiceReply::ok(data);
    });
}

} // namespace KcCourseActionEndpoints
