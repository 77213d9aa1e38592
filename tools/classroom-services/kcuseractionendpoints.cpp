#include "kcuseractionendpoints.h"

#include "kcdemodatastore.h"
#include "kcservicesserver.h"

namespace KcUserActionEndpoints {

void install(KcServicesServer& server, KcDemoDataStore& store)
{
    server.addRoute(QStringLiteral("api/useraction/report"), [&store](const KcServiceRequest& request) {
        if (request.params.isEmpty())
            return KcServiceReply::fail(2, QStringLiteral("empty user-action report"));
        store.addUserAction(request.params);
        return KcServiceReply::ok(QJsonObject{{"received", store.userActions().size()}});
    });
}

} // namespace KcUserActionEndpoints
