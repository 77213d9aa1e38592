/*
 * Answers an update check by comparing the client's version with the store's latest, number by
 * number.
 */
#include "kcversionendpoints.h"

#include "kcdemodatastore.h"
#include "kcservicesserver.h"

#include <QStringList>

namespace KcVersionEndpoints {

int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        // A missing part counts as 0, and so does one that toInt cannot read. "1.10.2" is newer
        // than "1.9" because 10 > 9 in the second part; "1.2" equals "1.2.0".
        const int l = i < left.size() ? left.at(i).toInt() : 0;
        const int r = i < right.size() ? right.at(i).toInt() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

void install(KcServicesServer& server, const KcDemoDataStore& store)
{
    server.addRoute(QStringLiteral("api/version/check"), [&store](const KcServiceRequest& request) {
        const QString version = request.param(QStringLiteral("version"));
        const QString project = request.param(QStringLiteral("project"));
        const QString latest = store.latestVersion();
        // With no latest version in the store no update is offered, and the client's own version
        // is returned as the latest.
        const bool needUpdate = !latest.isEmpty() && compareVersions(latest, version) > 0;
        // needUpdate travels as the text "true" or "false", not as a JSON boolean.
        return KcServiceReply::ok(QJsonObject{
                {"needUpdate", needUpdate ? QStringLiteral("true") : QStringLiteral("false")},
                {"currentVersion", version},
                {"latestVersion", latest.isEmpty() ? version : latest},
                {"project", project},
                {"downloadUrl", needUpdate ? store.downloadUrl() : QString()},
        });
    });
}

} // namespace KcVersionEndpoints
