/*
 * Registers the two routes that put user reports and feedback into the demo store and answer with
 * a count. The handlers keep a reference to the store, so it must live as long as the server can
 * call them.
 */
#include "kcuseractionendpoints.h"

#include "kcdemodatastore.h"
#include "kcservicesserver.h"

namespace KcUserActionEndpoints {

void install(KcServicesServer& server, KcDemoDataStore& store)
{
    server.addRoute(QStringLiteral("api/useraction/report"), [&store](const KcServiceRequest& request) {
        if (request.params.isEmpty())
            return KcServiceReply::fail(2, QStringLiteral("empty user-action report"));
        // The whole parameter object is kept, with no check of its field names.
        store.addUserAction(request.params);
        return KcServiceReply::ok(QJsonObject{{"received", store.userActions().size()}});
    });

    server.addRoute(QStringLiteral("api/useraction/feedback"), [&store](const KcServiceRequest& request) {
        const QString feedback = request.param(QStringLiteral("feedback"));
        // Trimming serves the emptiness test only; the text is stored with its surrounding spaces.
        if (feedback.trimmed().isEmpty())
            return KcServiceReply::fail(2, QStringLiteral("empty feedback"));
        const int kept = store.addFeedback(QJsonObject{{"feedback", feedback},
                                                       {"contact", request.param(QStringLiteral("contact"))},
                                                       {"uid", request.param(QStringLiteral("uid"))}});
        return KcServiceReply::ok(QJsonObject{{"received", kept}});
    });
}

} // namespace KcUserActionEndpoints
