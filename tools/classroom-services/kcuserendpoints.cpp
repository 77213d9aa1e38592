/*
 * Answers a user lookup by joining two store records: the device found by uid, and the school that
 * the device's code points to. The store is captured by reference and must outlive the route.
 */
#include "kcuserendpoints.h"

#include "kcdemodatastore.h"
#include "kcservicesserver.h"

namespace KcUserEndpoints {

void install(KcServicesServer& server, const KcDemoDataStore& store)
{
    server.addRoute(QStringLiteral("api/user/userinfo"), [&store](const KcServiceRequest& request) {
        const QString uid = request.param(QStringLiteral("uid"));
        const std::optional<QJsonObject> device = store.device(uid);
        // An unknown uid is reported through the error code in a reply with status 200, with the
        // uid echoed.
        if (!device)
            return KcServiceReply::fail(1, QStringLiteral("no such user"), 200, QJsonObject{{"erruid", uid}});
        const QString schoolCode = device->value("school").toString();
        // An unmatched school code gives an empty object, so the school name becomes empty and the
        // lookup still succeeds.
        const QJsonObject school = store.schoolByCode(schoolCode).value_or(QJsonObject());
        return KcServiceReply::ok(QJsonObject{
                {"uid", uid},
                {"e_code", uid},
                {"s_code", schoolCode},
                {"defaultSchoolName", school.value("name").toString()},
                {"defaultClassRoomName", device->value("classroom").toString()},
                {"realname", device->value("realname").toString()},
                {"mobile", device->value("mobile").toString()},
                {"enrolled", device->value("enrolled").toBool()},
        });
    });
}

} // namespace KcUserEndpoints
